STATIC sCount
PUBLIC gcUser, gaList[10]
PRIVATE pName, pArr[5,5]
DECLARE dArr[3]
PARAMETERS p1, p2
MEMVAR mv
FIELD Name, City
LOCAL l1 := 0, l2
EXTERNAL Helper
FUNCTION Helper
PARAMETERS x
PRIVATE y
y = x * 2
M->gcUser = "root"
Customer->Name = "A"
nVal := Cust->Amount
RETURN y
