;redcode-94
;name Gap Scanner
;author Quorvane developers
;strategy A scanner: compares two cells a small gap apart and steps on through
;strategy the core. Empty core reads the same everywhere, so where the two cells
;strategy differ something lives, and both cells get a DAT bomb. Once the scan
;strategy has gone round the core (stopping short of itself), it clears the core
;strategy backwards with the same bomb.

step    EQU     12
gap     EQU     6
scans   EQU     650             ; step * scans stays short of the scanner itself

        ORG     scan
scan    ADD.F   increment, ptr  ; both pointers move on by one step
ptr     SEQ.I   100, 100+gap    ; equal: nothing here, skip the attack
        JMP.A   attack
        DJN.B   scan, #scans
        JMP.A   clear
attack  MOV.I   bomb, @ptr      ; bomb both compared cells
        MOV.I   bomb, *ptr
        JMP.A   scan
clear   MOV.I   bomb, <sweep    ; from here on: wipe the core, cell by cell
        JMP.A   clear
sweep   DAT.F   #0, #-20
increment DAT.F #step, #step
bomb    DAT.F   #0, #0
        END
