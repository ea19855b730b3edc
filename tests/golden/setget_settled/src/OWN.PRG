PROCEDURE Own
PUBLIC nCnt
nCnt = 0
DO Taker
