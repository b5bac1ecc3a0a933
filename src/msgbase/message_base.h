// MessageBase: the one interface over the Squish and Fido stores.
// (Filled in with the message base work.)
#pragma once

namespace brim {

class MessageBase {
 public:
  virtual ~MessageBase() = default;
};

}  // namespace brim
