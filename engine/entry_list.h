#ifndef MWU_ENGINE_ENTRY_LIST_H
#define MWU_ENGINE_ENTRY_LIST_H

#include <string>
#include <vector>

namespace mwu {

// An ordered list of entry texts: a value text as typed, then " : A" or
// " : B", and after ranking " : " and the rank.
using EntryList = std::vector<std::string>;

}  // namespace mwu

#endif  // MWU_ENGINE_ENTRY_LIST_H
