;redcode
;name Old scanner
first   ADD #5, look
look    CMP 10, 15
        JMP attack
        JMN first, @look
        SLT #3, look
attack  MOV bomb, <look
        DJN attack, #4
bomb    DAT #0
        END first
