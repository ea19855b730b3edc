* n--, n -= 2, a string in ` and ', a subscript after a subscript, file names with "/"
PRIVATE n, a, b, i, j, s, cF
n = 3
DO WHILE n > 0
   ?? n
   n--
ENDDO
n = 10
n -= 2
? n
n = 4
DO WHILE (n -= 1) > 0
   ?? n
ENDDO
s = `it"s'
? s, LEN(s)
a = {{1, 2, 3}, {4, 5, 6}}
b = {3, 1}
i = 2
j = 1
? a[i][b[j]], a[1][2], a[2] [j]
SAVE TO mem/vars ALL LIKE n*
? FILE("mem/vars.mem")
cF = "mem"
IF .F.
   USE data/T INDEX ix/a, ix/b ALIAS q
   USE &cF/T
   COPY TO out/x FOR n/2 > 1
   SET INDEX TO ix/a, ix/b
ENDIF
RETURN
