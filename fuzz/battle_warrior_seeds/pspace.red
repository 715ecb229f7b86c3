;redcode-94
;name Switcher
PIN 7
res     LDP.AB  #0, #0
        SNE.AB  #0, res
        JMP.A   paper
        STP.B   #1, #1
imp     MOV.I   0, 1
paper   SPL.A   imp
        MUL.X   #2, @3
        DIV.F   $1, *2
        MOD.BA  {1, }2
        JMP.A   -4
        END     res
