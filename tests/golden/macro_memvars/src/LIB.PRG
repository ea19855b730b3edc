PROCEDURE Setup
PUBLIC cColor, nOther
cColor = "W/N"
nOther = 3
RETURN
