* Owns the public nP.
PROCEDURE Pub
PUBLIC nP
nP = 7
RETURN
