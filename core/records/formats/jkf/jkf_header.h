#pragma once

#include "records/formats/jkf/json_text.h"
#include "records/record_metadata.h"

namespace tavlon {

// The `header` object of a record's metadata: the standard values and the time controls under
// their Japanese keys, every value a text (`最大手数` too), then the custom attributes. A custom
// attribute whose key the reader reads into a field (下手 as 先手, 備考, ...) is written under the
// field's key when the record lacks the field (備考 after the comment's own text), and is left out
// otherwise; a text kept for a time control or the maximum number of moves, under this format's
// key or another's, is written as parsed_header_lines says. So the object reads back as written.
// GAME_NAME, GAME_TYPE and UPDATED_DATE have no key.
Json jkf_header_to_json(const RecordMetadata& metadata);

// The metadata of a `header` object: its keys read into their fields, as in KIF the other
// spellings 下手, 上手, 開始日 and 終了日 too, any other key with a non-null value kept as a custom
// attribute. A value that is no text is read as its JSON text; a time control or a maximum number
// of moves keeps its text as read_parsed_header_text says.
RecordMetadata jkf_header_from_json(const Json& header);

}  // namespace tavlon
