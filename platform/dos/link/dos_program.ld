/* A real-mode DOS program as an MZ executable without relocations.
 *
 * File:     [MZ header, 32 bytes][code][initialised data]
 * Memory:   CS = load segment, the code at offset 0 (the start-up code);
 *           DS = SS = ES = CS + code paragraphs, one full 64 KB segment:
 *           [16 bytes kept free][initialised data][bss][heap ...][stack]
 *
 * The header's SS field is the data segment, so the start-up code finds it
 * in SS; nothing in the image needs a segment fix-up.
 */
OUTPUT_FORMAT(elf32-i386)
ENTRY(dosrt_start)

DOSRT_STACK_SIZE = 8192;
DOSRT_STACK_TOP = 0xFFFC;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT(dosrt_file_size % 512)                    /* bytes in the last page */
    SHORT((dosrt_file_size + 511) / 512)            /* pages of 512 bytes */
    SHORT(0)                                        /* relocations */
    SHORT(2)                                        /* header paragraphs */
    SHORT(dosrt_extra_paras)                        /* memory needed beyond the image */
    SHORT(dosrt_extra_paras)                        /* ... and no more */
    SHORT(dosrt_data_para)                          /* SS, relative to the image */
    SHORT(DOSRT_STACK_TOP)                          /* SP */
    SHORT(0)                                        /* checksum */
    SHORT(dosrt_start)                              /* IP */
    SHORT(0)                                        /* CS, relative to the image */
    SHORT(0x1C)                                     /* relocation table */
    SHORT(0)                                        /* overlay */
    LONG(0)
  }

  .text 0 : AT(32)
  {
    KEEP(*(.text.dosrt_start))
    *(.text .text.*)
    . = ALIGN(16);
  }
  dosrt_code_size = SIZEOF(.text);
  dosrt_data_para = dosrt_code_size / 16;

  .data 0 : AT(32 + dosrt_code_size)
  {
    /* Offset 0 is the null pointer: no object may sit there. */
    LONG(0) LONG(0) LONG(0) LONG(0)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    dosrt_init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    dosrt_init_array_end = .;
    *(.data .data.*)
    . = ALIGN(4);
  }
  dosrt_data_size = SIZEOF(.data);
  dosrt_file_size = 32 + dosrt_code_size + dosrt_data_size;
  dosrt_extra_paras = (0x10000 - dosrt_data_size + 15) / 16;

  .bss (NOLOAD) : ALIGN(4)
  {
    dosrt_bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    dosrt_bss_end = .;
  }
  dosrt_heap_start = .;
  dosrt_heap_end = 0x10000 - DOSRT_STACK_SIZE;

  ASSERT(dosrt_code_size <= 0x10000, "code does not fit one 64 KB segment")
  ASSERT(dosrt_heap_start <= dosrt_heap_end, "data and bss leave no room for the heap and the stack")

  /DISCARD/ :
  {
    *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) *(.gnu*)
  }
}
