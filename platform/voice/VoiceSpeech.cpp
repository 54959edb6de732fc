#include "platform/voice/VoiceSpeech.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <cstdio>

namespace plat {

namespace {

// Where Debian's pocketsphinx-en-us puts the model.
constexpr const char* kModel = "/usr/share/pocketsphinx/model/en-us/en-us";
constexpr const char* kDictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";

struct ExtraWord {
    const char* word;
    const char* phones;
};
constexpr ExtraWord kExtraWords[] = {{"laze", "L EY Z"}};

bool Readable(const char* path) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

SpeechRecognizer::~SpeechRecognizer() {
    if (mDecoder) ps_free(static_cast<ps_decoder_t*>(mDecoder));
}

bool SpeechRecognizer::Open(const char* grammarPath) {
    if (mDecoder) return true;
    if (!Readable(grammarPath) || !Readable(kDictionary)) return false;
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", kModel, "-dict", kDictionary, "-logfn",
                                   "/dev/null", "-samprate", "16000", "-bestpath", "yes", nullptr);
    if (!config) return false;
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!decoder) return false;
    // Words of the squad orders the model's dictionary lacks, before the grammar names them.
    for (const auto& [word, phones] : kExtraWords) {
        char* known = ps_lookup_word(decoder, word);
        if (known) {
            ckd_free(known);
            continue;
        }
        ps_add_word(decoder, word, phones, TRUE);
    }
    if (ps_set_jsgf_file(decoder, "grammar", grammarPath) < 0 || ps_set_search(decoder, "grammar") < 0) {
        ps_free(decoder);
        return false;
    }
    mDecoder = decoder;
    mInSpeech = false;
    mStarted = false;
    return true;
}

bool SpeechRecognizer::EndUtterance(std::string& phrase) {
    ps_decoder_t* decoder = static_cast<ps_decoder_t*>(mDecoder);
    ps_end_utt(decoder);
    mStarted = false;
    mInSpeech = false;
    std::int32_t score = 0;
    const char* hypothesis = ps_get_hyp(decoder, &score);
    if (!hypothesis || !*hypothesis) {
        RestoreChannel();
        return false;
    }
    phrase = hypothesis;
    // The posterior of the best path over the utterance's lattice, as a share of 100.
    const double posterior = logmath_exp(ps_get_logmath(decoder), ps_get_prob(decoder));
    mConfidence = static_cast<float>(posterior < 0.0 ? 0.0 : posterior > 1.0 ? 100.0 : posterior * 100.0);
    return true;
}

// The decoder's channel estimate (its running cepstral mean) adapts to what it hears, so that
// a speaker's first phrases teach it his voice and level. An utterance that gave no phrase
// (the speech detector's first frames of a quiet line, a noise) must not teach it: one of
// near-silence drags the mean's energy so far down that the phrase after it is not heard.
void SpeechRecognizer::KeepChannel() {
    const feat_t* feat = ps_get_feat(static_cast<ps_decoder_t*>(mDecoder));
    const cmn_t* cmn = feat ? feat->cmn_struct : nullptr;
    mChannelKept = cmn && cmn->veclen > 0 && static_cast<std::size_t>(cmn->veclen) <= kChannelLength;
    if (!mChannelKept) return;
    for (std::int32_t i = 0; i < cmn->veclen; ++i) {
        mChannelMean[i] = cmn->cmn_mean[i];
        mChannelSum[i] = cmn->sum[i];
    }
    mChannelFrames = cmn->nframe;
}

void SpeechRecognizer::RestoreChannel() {
    const feat_t* feat = ps_get_feat(static_cast<ps_decoder_t*>(mDecoder));
    cmn_t* cmn = feat ? feat->cmn_struct : nullptr;
    if (!mChannelKept || !cmn || cmn->veclen <= 0 || static_cast<std::size_t>(cmn->veclen) > kChannelLength) return;
    for (std::int32_t i = 0; i < cmn->veclen; ++i) {
        cmn->cmn_mean[i] = mChannelMean[i];
        cmn->sum[i] = mChannelSum[i];
    }
    cmn->nframe = mChannelFrames;
}

bool SpeechRecognizer::Process(const std::int16_t* samples, std::uint32_t count, std::string& phrase) {
    if (!mDecoder || !samples || count == 0) return false;
    ps_decoder_t* decoder = static_cast<ps_decoder_t*>(mDecoder);
    if (!mStarted) {
        if (ps_start_utt(decoder) < 0) return false;
        mStarted = true;
        KeepChannel();
    }
    if (ps_process_raw(decoder, samples, count, FALSE, FALSE) < 0) return false;
    const bool inSpeech = ps_get_in_speech(decoder) != 0;
    if (inSpeech) {
        mInSpeech = true;
        return false;
    }
    // Speech followed by silence: the utterance is over.
    if (mInSpeech) return EndUtterance(phrase);
    return false;
}

bool SpeechRecognizer::Finish(std::string& phrase) {
    if (!mDecoder || !mStarted) return false;
    const bool spoke = mInSpeech;
    const bool heard = EndUtterance(phrase);
    return spoke && heard;
}

}  // namespace plat
