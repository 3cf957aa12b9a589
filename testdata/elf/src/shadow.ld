/* sample.ld with a code overlay: the two overlay functions of shadow.elf's units run at
   the same addresses, 0x2000 on, each copied there from its own place in flash (0x3000
   on) when it is needed. */
MEMORY
{
    FLASH (rx)  : ORIGIN = 0x00000000, LENGTH = 256K
    RAM   (rwx) : ORIGIN = 0x40000000, LENGTH = 64K
}
ENTRY(_start)
SECTIONS
{
    .vectors : { *(.vectors) } > FLASH
    .text : { *(.text.step .text.main .text.report) *(.glue_7 .glue_7t .vfp11_veneer .v4_bx) } > FLASH
    OVERLAY 0x2000 : NOCROSSREFS AT (0x3000)
    {
        .overlay1 { KEEP(*(.text.overlay_one)) }
        .overlay2 { KEEP(*(.text.overlay_two)) }
    }
    .rodata : { *(.rodata .rodata.*) } > FLASH
    .data : { __data_start = .; *(.data .data.*) . = ALIGN(4); __data_end = .; } > RAM AT > FLASH
    __data_load = LOADADDR(.data);
    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) . = ALIGN(4); __bss_end = .; } > RAM
    __stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
