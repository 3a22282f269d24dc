/*
 * Looks up Brotli-compressed assets by key in an embedded table and decompresses the one asked
 * for. find does a binary search, so the table must be sorted by key in ascending order. get
 * returns nullopt for an unknown key, for a decoder that cannot be created, and for data that is
 * corrupt or ends early.
 */
#include "context/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace orvane::context {

extern const AssetEntry kEmbeddedAssetEntries[];
extern const size_t kEmbeddedAssetCount;

EmbeddedAssets embedded_assets() { return EmbeddedAssets({kEmbeddedAssetEntries, kEmbeddedAssetCount}); }

const AssetEntry* EmbeddedAssets::find(std::string_view key) const {
  // lower_bound finds the first entry whose key is not less than the one asked for. An exact match
  // is then checked separately.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key_view() < k; });
  if (it == entries_.end() || it->key_view() != key) return nullptr;
  return &*it;
}

std::optional<std::string> EmbeddedAssets::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;

  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // Feed the stored bytes in pieces of at most 4 KiB and append what comes out.
  constexpr size_t kPiece = 4096;
  std::string out;
  // The compressed length serves only as a first size guess; the output can grow past it.
  out.reserve(entry->data_len);
  const uint8_t* next_in = entry->data;
  size_t remaining = entry->data_len;
  uint8_t buffer[kPiece];
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  while (true) {
    size_t avail_in = std::min(remaining, kPiece);
    const uint8_t* piece = next_in;
    size_t avail_out = sizeof buffer;
    uint8_t* next_out = buffer;
    result = BrotliDecoderDecompressStream(decoder.get(), &avail_in, &piece, &avail_out, &next_out, nullptr);
    // The decoder reports the input it left unread in avail_in. Subtracting that from the piece
    // offered gives how far to advance.
    const size_t consumed = std::min(remaining, kPiece) - avail_in;
    next_in += consumed;
    remaining -= consumed;
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - avail_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    // All input is used but the decoder still wants more, so the stream is cut short. When it
    // needs more output instead, the loop goes round again with the input that remains.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && remaining == 0) return std::nullopt;
  }
}

}  // namespace orvane::context
