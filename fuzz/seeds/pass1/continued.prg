FUNCTION Sum3( a, b, c )
LOCAL nSum
nSum = a + ;
   b + ;
   c
? nSum, ;
RETURN nSum
