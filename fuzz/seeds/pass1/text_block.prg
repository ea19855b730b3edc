PROCEDURE ShowHelp
TEXT
  This is &not analysed; "nor this
  PRIVATE x
ENDTEXT
text
lower case block without end
