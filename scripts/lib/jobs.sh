# shellcheck shell=bash disable=SC2034
# Sourced by the scripts that run several jobs at a time: sets `jobs` to
# JOBS when that is set (a whole number from 1 up), else to the number of
# cores. Any other JOBS ends the script with one line and status 2.
if [[ -z ${JOBS-} ]]; then
  jobs=$(nproc)
elif [[ $JOBS =~ ^[1-9][0-9]*$ ]]; then
  jobs=$JOBS
else
  echo "${0##*/}: JOBS must be a whole number from 1 up, not '$JOBS'" >&2
  exit 2
fi
