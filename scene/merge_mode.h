#pragma once

// How a member is copied into another scene: 0 and 4 update a same-named member
// in place, 1 shares it, 2 and 3 always make a new copy, 5 makes a new copy
// without the members it refers to. Values above 5 make the copy constructors
// stop before the copy is listed.
using MergeMode = int;

inline constexpr MergeMode kMergeModeMax = 5;

// The answer that settles a name clash while a whole scene is merged into
// another.
using MergeDecision = int;

inline constexpr MergeDecision kMergeIgnoreNew = 1;
inline constexpr MergeDecision kMergeReplaceOld = 2;
inline constexpr MergeDecision kMergeRenameNew = 4;
inline constexpr MergeDecision kMergeStop = 8;
// Added to ignore, replace or rename: apply the same answer to every later
// clash.
inline constexpr MergeDecision kMergeApplyToAll = 0x10;
