;redcode-94
;name Unrolled
;author fuzz seed
;assert MAXLENGTH >= 8
n       EQU     (MAXLENGTH/4)
i       FOR     n
x&i     MOV.I   i, {i*2
        ROF
        SEQ.I   CURLINE, -1
        NOP.A   }ROUNDS, $WARRIORS
        JMZ.BA  #MINDISTANCE % 5, PSPACESIZE
        END
