/*
 * Puts the window title together from the build's MWU_VERSION and MWU_YEAR.
 */
#include "window/form_description.h"

namespace mwu::form {

std::string WindowCaption() {
  return std::string("Mann-Whitney U Test on Unpaired Samples : mwu-calc ") + MWU_VERSION + " (" +
         MWU_YEAR + ")";
}

}  // namespace mwu::form
