STATIC nX := 10
PROCEDURE Hides
LOCAL cOld := "local", nY := 1
STATIC nS := 0
? cOld, nX, nY
cOld = cOld + "!"
nX = nX + 1
nS = nS + 1
? cOld, nX, nS, M->cOld
RETURN
