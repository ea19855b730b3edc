* Doubles a number; no RETURN before the first header
x = 21
? Twice(x)
DO Show WITH x
DO Counter

FUNCTION Twice
PARAMETERS n
RETURN n * 2

PROCEDURE Show
PARAMETERS v
? "value", v
RETURN
