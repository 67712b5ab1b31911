#pragma once
// Game state outside the scenes lives in statics (globalManager's, the Singleton instances)
// from process start to process end and survives every scene change. Tests and benchmarks start
// each case as a fresh process would, with one call: every holder lists how to put its statics
// back to their process-start values, and resetStaticState() runs them all.

namespace rf {

// Lists one holder's reset. Listing the same function again changes nothing. The list is code,
// not game state: it is never cleared. Returns true, so a holder can list itself from the
// initialiser of a constant.
bool addStaticStateReset(void (*reset)());

// Runs every listed reset, in the order they were listed. Only tests and benchmarks call it: the
// game never starts over inside one process.
void resetStaticState();

}  // namespace rf
