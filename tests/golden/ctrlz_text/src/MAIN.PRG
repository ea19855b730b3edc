* A routine appended after the end-of-file mark
? Twice(21)
RETURN

FUNCTION Twice
PARAMETERS n
RETURN n * 2
