STATIC cName
* no statement
