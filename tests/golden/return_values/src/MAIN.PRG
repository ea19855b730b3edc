* Values read and routines called only on RETURN lines
PRIVATE nA
nA = 21
? Outer()
? Same(42)
RETURN

FUNCTION Outer
RETURN Twice() + 1

FUNCTION Twice
RETURN nA * 2

FUNCTION Same
PARAMETERS nB
RETURN nB = nA * 2
