#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/record.h"
#include "training/sbinpack.h"

namespace tavlon {

// The record's chains: the main line (when asked for), then one chain per variation in the
// order of a depth-first walk. Every chain gets the stem score, a copy of the metadata and the
// main line's result.
std::expected<std::vector<SbinpackChain>, SbinpackError> sbinpack_chains_from_record(const Record& record,
                                                                                    std::int16_t stem_score,
                                                                                    const Bytes& metadata,
                                                                                    bool include_main,
                                                                                    bool include_variations);

// The chains of several records in record order, each record with its own metadata blob (an
// empty one for every record when `metadatas` is absent); the message ("sbinpack: ...") when a
// blob or a record fails, or when nothing is left to write.
std::expected<std::vector<SbinpackChain>, std::string> sbinpack_chains_from_records(
    std::span<const Record> records, std::int16_t stem_score, bool include_main, bool include_variations,
    const std::optional<std::vector<Bytes>>& metadatas);

// A record of the chain's line: the stem with its stored ply, one move node per move with the
// score as its only engine information, and a terminal made from the stored result. The
// metadata is not part of it.
std::expected<Record, std::string> record_from_sbinpack_chain(const SbinpackChain& chain);

// The one chain the data holds; the message ("sbinpack: ...") otherwise.
std::expected<SbinpackChain, std::string> decode_single_sbinpack_chain(std::span<const std::uint8_t> data);

}  // namespace tavlon
