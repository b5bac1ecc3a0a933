// The sample messages of every area, written into the area's message base
// through the door's own stores.
#include "sample_bbs.h"

namespace brim::sample {

void WriteSampleMessages(const SampleBbs&) {
  // The stores are not part of this tool yet; the bases are written once
  // they are.
}

}  // namespace brim::sample
