;redcode-94
;name Small stone
;assert CORESIZE == 800
step    EQU     12
        ORG     start
start   SPL.B   #0, <-step
loop    MOV.I   bomb, @ptr
ptr     ADD.AB  #step, #step
        DJN.F   loop, <-20
bomb    DAT.F   >1, >1
        END
