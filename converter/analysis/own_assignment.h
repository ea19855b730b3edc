// The statement's own assignment: the one "=" of a statement that assigns.
//
// In S87 a statement such as «x = 5» or «aList[3] = 0» assigns; every other "=" is a
// comparison: «? x = 5» prints one, «y = x = 5» gives y the comparison of x with 5,
// «DO WHILE n = 1», «LOCATE FOR NAME = "BOB"» and «@ 1, 1 SAY x = 5» compare. Pass 1
// registers an assignment target only before this "=" (or before ":="), and pass 2 writes
// this "=" as ":=" and stores a set/get variable only here, so both see the same assignment.
#pragma once

#include "lexer/words.h"

namespace tarvx {

// The position of the word "=" that is the assignment of the statement held in `words`,
// or -1 when it has none. The "=" right after the first word always is; otherwise the
// statement begins with a name that is no keyword (or with «M->name») and the "=" is the
// first one outside brackets that follows no comparison character (><=!$#) and comes before
// any word that opens a condition or target (VALID, FILTER, WHILE, TO, CASE). A statement
// beginning with a keyword or with "@" (screen output, GET) has none. Declarations and FOR
// have rules of their own.
int OwnAssignment(const WordStore& words);

}  // namespace tarvx
