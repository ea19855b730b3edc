* Key F2 (SET KEY in MAIN): offers the customer names for the name GET.
PROCEDURE Lookup
PRIVATE cGetVar, nPick
cGetVar = READVAR()
IF cGetVar <> "CNAME"   && only a name can be looked up
   RETURN
ENDIF
SELECT 2
USE CUSTOMER ALIAS Look
DECLARE aNames[LASTREC()]
nPick = 0
DO WHILE .NOT. EOF()
   nPick = nPick + 1
   aNames[nPick] = Look->NAME
   SKIP
ENDDO
USE
SELECT 1
nPick = ACHOICE(5, 20, 15, 50, aNames)
IF nPick > 0
   &cGetVar = aNames[nPick]
ENDIF
RELEASE aNames
RETURN
