/*
 * Defines the special members here, where MessageBase is a complete type, as the unique_ptr member
 * needs.
 */
#include "bbs/open_area_state.h"

#include "msgbase/message_base.h"

namespace brim {

OpenAreaState::OpenAreaState() = default;
OpenAreaState::~OpenAreaState() = default;
OpenAreaState::OpenAreaState(OpenAreaState&&) noexcept = default;
OpenAreaState& OpenAreaState::operator=(OpenAreaState&&) noexcept = default;

}  // namespace brim
