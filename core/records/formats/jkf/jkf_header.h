#pragma once

#include "records/formats/jkf/json_text.h"
#include "records/record_metadata.h"

namespace tavlon {

// The `header` object of a record's metadata: the standard values and the time controls under
// their Japanese keys, every value a text (`最大手数` too), then each custom attribute whose key
// is not taken yet. GAME_NAME, GAME_TYPE and UPDATED_DATE have no key.
Json jkf_header_to_json(const RecordMetadata& metadata);

// The metadata of a `header` object: its keys read into their fields, any other key with a
// non-null value kept as a custom attribute (texts as they are, other values as JSON text).
RecordMetadata jkf_header_from_json(const Json& header);

}  // namespace tavlon
