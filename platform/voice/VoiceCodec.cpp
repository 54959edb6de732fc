/*
 * Turns 20 ms frames of speech into length-prefixed Opus packets, and a run of such packets back
 * into samples. Both classes keep their Opus state behind a void pointer that is set only once
 * creation has succeeded, so a failed constructor leaves an object whose Encode or Decode answers
 * 0. Opus carries state from frame to frame, so the frames of one stream go through one object, in
 * order.
 */
#include "platform/voice/VoiceCodec.h"

#include <opus/opus.h>

namespace plat {

VoiceEncoder::VoiceEncoder() {
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(static_cast<opus_int32>(kVoiceRate), 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || !encoder) return;
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(16000));
    opus_encoder_ctl(encoder, OPUS_SET_VBR(1));
    opus_encoder_ctl(encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    mState = encoder;
}

VoiceEncoder::~VoiceEncoder() {
    if (mState) opus_encoder_destroy(static_cast<OpusEncoder*>(mState));
}

std::uint32_t VoiceEncoder::Encode(const std::int16_t* samples, std::uint8_t* packet, std::uint32_t capacity) {
    if (!mState || !samples || !packet || capacity < 2) return 0;
    // One byte of the capacity goes to the length and the rest to the frame: 81 bytes allow a
    // frame of 80, 50 allow 49. The cap of 80 also keeps the length within its one byte.
    const std::uint32_t most = capacity - 1 < kVoiceMaxFrameBytes ? capacity - 1 : kVoiceMaxFrameBytes;
    // The frame's size is capped here: a variable rate never passes the 80 bytes.
    const opus_int32 bytes = opus_encode(static_cast<OpusEncoder*>(mState), samples,
                                         static_cast<int>(kVoiceFrameSamples), packet + 1, static_cast<opus_int32>(most));
    if (bytes <= 0) return 0;
    packet[0] = static_cast<std::uint8_t>(bytes);
    return static_cast<std::uint32_t>(bytes) + 1;
}

VoiceDecoder::VoiceDecoder() {
    int error = OPUS_OK;
    OpusDecoder* decoder = opus_decoder_create(static_cast<opus_int32>(kVoiceRate), 1, &error);
    if (error == OPUS_OK && decoder) mState = decoder;
}

VoiceDecoder::~VoiceDecoder() {
    if (mState) opus_decoder_destroy(static_cast<OpusDecoder*>(mState));
}

std::uint32_t VoiceDecoder::Decode(const std::uint8_t* bytes, std::uint32_t size, std::int16_t* samples,
                                   std::uint32_t capacity, std::uint32_t* refused) {
    std::uint32_t written = 0;
    std::uint32_t refusals = 0;
    std::uint32_t at = 0;
    OpusDecoder* decoder = static_cast<OpusDecoder*>(mState);
    while (decoder && bytes && samples && at < size) {
        const std::uint32_t length = bytes[at];
        // at is below size here, so the subtraction cannot wrap. With size 10 and at 7, two bytes
        // follow the length byte, and a length of 3 ends the loop.
        if (length == 0 || length > size - at - 1) {
            // A length that is no frame, or more than what is left: nothing after it is read.
            ++refusals;
            break;
        }
        const std::uint8_t* frame = bytes + at + 1;
        // Moved on before the frame is examined, so that a refused frame leaves at on the next
        // length byte.
        at += 1 + length;
        const int frameSamples =
            opus_decoder_get_nb_samples(decoder, frame, static_cast<opus_int32>(length));
        // written never passes capacity, so the room left cannot wrap; a frame too long for it is
        // refused, and a shorter one after it may still fit.
        if (frameSamples <= 0 || static_cast<std::uint32_t>(frameSamples) > kVoiceMaxPacketSamples ||
            static_cast<std::uint32_t>(frameSamples) > capacity - written) {
            ++refusals;
            continue;
        }
        const int decoded = opus_decode(decoder, frame, static_cast<opus_int32>(length), samples + written,
                                        frameSamples, 0);
        if (decoded <= 0) {
            ++refusals;
            continue;
        }
        written += static_cast<std::uint32_t>(decoded);
    }
    if (refused) *refused = refusals;
    return written;
}

}  // namespace plat
