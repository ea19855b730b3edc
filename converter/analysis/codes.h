// The value codes that pass 1 writes into the variable records and that resolution and
// pass 2 read: scope codes (which working list a registration goes to), storage class,
// value type and the declaration flag.
#pragma once

#include <cstdint>

namespace tarvx::codes {

// Scope codes passed to RegisterVar. A code of kNoBounds or more marks an array declared
// without a literal bound: kNoBounds is subtracted and the entry is a plain scalar.
inline constexpr int kScopePublic = 1;   // PUBLIC                       -> PublicList
inline constexpr int kScopePrivate = 2;  // PRIVATE, ARRAY, DECLARE      -> privates
inline constexpr int kScopeParam = 3;    // PARAMETERS, header params    -> params
inline constexpr int kScopeUsed = 4;     // a variable that is read      -> used
inline constexpr int kScopeAssign = 5;   // an assignment target         -> assigns (IMPLICITLOCALS) or used
inline constexpr int kScopeGet = 6;      // the variable of a GET        -> GetVars
inline constexpr int kScopeMacro = 7;    // a name inside a macro        -> used
inline constexpr int kScopeFor = 9;      // FOR / SUM / COUNT / AVERAGE / MENU TO result -> ForVars
inline constexpr int kScopeField = 11;   // alias->name                  -> fieldlist
inline constexpr int kScopeStatic = 13;  // STATIC inside a function     -> Staticlist
inline constexpr int kScopeLocal = 14;   // LOCAL                        -> Locals
inline constexpr int kScopeMemvar = 15;  // MEMVAR                       -> Memvars
inline constexpr int kNoBounds = 50;

// VarNode::Class: how the name was written.
inline constexpr uint8_t kClassPlain = 0;   // plain name
inline constexpr uint8_t kClassMemvar = 1;  // M->name
inline constexpr uint8_t kClassAlias = 2;   // alias->name

// VarNode::VarType: the guessed value type of an assignment.
inline constexpr uint8_t kTypeNone = 0;
inline constexpr uint8_t kTypeInteger = 2;
inline constexpr uint8_t kTypeString = 3;
inline constexpr uint8_t kTypeDecimal = 5;

// VarNode::DeclareFlag.
inline constexpr uint8_t kDeclaredStatic = 0;  // module statics (RegisterStatic)
inline constexpr uint8_t kDeclaredVar = 1;     // every RegisterVar entry

// VarNode::type bit 0: an array with a recorded Dimension text.
inline constexpr uint8_t kTypeArray = 1;

// Module number of an externals entry before and after it is joined into the publics.
inline constexpr int32_t kExternModule = -99;
inline constexpr int32_t kJoinedExternModule = 255;

}  // namespace tarvx::codes
