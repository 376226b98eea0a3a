/*
 * Builds paths in a fixed buffer, with every append going through xpd_path_add_char, which keeps
 * the text terminated and leaves overflow set until the next xpd_path_set.
 */
#include "tools/xpand/xpd_path.h"

void xpd_path_set(XpdPath& p, const char* s) {
    p.length = 0;
    p.overflow = false;
    p.text[0] = '\0';
    xpd_path_add(p, s);
}

void xpd_path_add(XpdPath& p, const char* s) {
    for (; *s != '\0'; ++s) xpd_path_add_char(p, *s);
}

void xpd_path_add_char(XpdPath& p, char c) {
    if (p.length + 1 >= sizeof p.text) {
        p.overflow = true;
        return;
    }
    p.text[p.length++] = c;
    p.text[p.length] = '\0';
}

void xpd_path_join(XpdPath& out, const char* dir, const char* name) {
    xpd_path_set(out, dir);
    if (out.length != 0) {
        char last = out.text[out.length - 1];
        // No backslash follows a colon, because "C:\A" would mean the root, not the drive's
        // current directory.
        if (!xpd_is_separator(last) && last != ':') xpd_path_add_char(out, '\\');
    }
    xpd_path_add(out, name);
}
