/*
 * Turns each block's cycle events into stereo frames: voices take new values at their event
 * frames, Max Sounds is chosen again every SelectSeconds, and the mix passes the DC blockers,
 * level control, ramp and volume. TakePart adjusts the battle's size before each block, and
 * mRendered keeps slots beyond the battle rendering until they are quiet, so the mixing loops run
 * to mRendered, not mWarriors.
 */
#include "audio/sound_chain.h"

#include "audio/voice_selector.h"

#include <algorithm>
#include <cmath>

void TSoundChain::Reset(double ParaSampleRate) {
    mSampleRate = ParaSampleRate;
    for (std::size_t slot = 0; slot < MaxVoices; ++slot) {
        mVoices[slot].Reset(static_cast<int>(slot), ParaSampleRate);
        mGains[slot] = TStereoPlacement::Gains(0.0);
    }
    mRendered = 0;
    mWarriors = 0;
    mSamplesSinceSelect = SelectSeconds * ParaSampleRate; // select at once
    mHeardShare = 1.0;
    mHeardShareTarget = 1.0;
    mDcLeft.Reset(ParaSampleRate);
    mDcRight.Reset(ParaSampleRate);
    mLevel.Reset(ParaSampleRate);
    mRamp.Reset(ParaSampleRate);
    mVolumeSnaps = true;
    mPlacementRate = 1.0 - std::exp(-1.0 / (PlacementSeconds * ParaSampleRate));
    const double volumeFrames = VolumeGlideSeconds * ParaSampleRate;
    // A glide of one frame or less snaps in one step; at 44100 Hz the 0.005 s glide is 220.5
    // frames, so the volume moves by about 0.0045 per frame.
    mVolumeStep = volumeFrames > 1.0 ? 1.0 / volumeFrames : 1.0;
}

// A battle of another size: new places start afresh, places no longer in the
// battle rest (and fade out as any resting voice does).
void TSoundChain::TakePart(std::size_t ParaWarriors) {
    const std::size_t warriors = std::min(ParaWarriors, MaxVoices);
    if (warriors == mWarriors) {
        return;
    }
    // A joining slot is reset only if it is not still fading out; a slot below mRendered keeps its
    // state and goes on sounding.
    for (std::size_t slot = mWarriors; slot < warriors; ++slot) {
        if (slot >= mRendered) {
            mVoices[slot].Reset(static_cast<int>(slot), mSampleRate);
        }
    }
    for (std::size_t slot = warriors; slot < mWarriors; ++slot) {
        // Leaving slots are presented a value of 0 and stay counted in mRendered until they are
        // Quiet.
        mVoices[slot].PresentCycle(0.0);
    }
    mWarriors = warriors;
    mRendered = std::max(mRendered, warriors);
    // A change of size makes the next frame select again.
    mSamplesSinceSelect = SelectSeconds * mSampleRate;
}

void TSoundChain::Select(std::size_t ParaMaxSounds) {
    const std::size_t heard = TVoiceSelector::Select(mVoices.data(), mWarriors, ParaMaxSounds);
    // Fading slots outside the battle are never heard, whatever the selector chose.
    for (std::size_t slot = mWarriors; slot < mRendered; ++slot) {
        mVoices[slot].SetHeard(false);
    }
    // Voices that do not go together add up in power: the mix keeps its
    // loudness however many are heard.
    mHeardShareTarget = 1.0 / std::sqrt(static_cast<double>(std::max<std::size_t>(heard, 1)));
    mSamplesSinceSelect = 0.0;
}

void TSoundChain::Render(const TCycleEvents& ParaEvents, std::size_t ParaWarriors, bool ParaSoundOn,
                         const TSoundSettings& ParaSettings, double* ParaStereo,
                         std::size_t ParaFrames) {
    TakePart(ParaWarriors);
    mRamp.SetOn(ParaSoundOn);
    const double basePitch = BasePitchHz(ParaSettings.mFrequency);
    std::array<TStereoGains, MaxVoices> wantedGains;
    for (std::size_t slot = 0; slot < mRendered; ++slot) {
        mVoices[slot].SetBasePitch(basePitch);
        wantedGains[slot] = TStereoPlacement::Gains(
            TStereoPlacement::Position(slot, mWarriors, ParaSettings.mPanorama));
    }
    const double wantedVolume = std::clamp(ParaSettings.mVolume, 0.0, 1.0);
    if (mVolumeSnaps) {
        mVolume = wantedVolume;
        mVolumeSnaps = false;
    }

    std::size_t event = 0;
    for (std::size_t frame = 0; frame < ParaFrames; ++frame) {
        // Every event at or before this frame is applied in order, so of two events on one frame
        // the later one's values stand.
        for (; event < ParaEvents.Count() && ParaEvents.Frame(event) <= frame; ++event) {
            const double* values = ParaEvents.Values(event);
            for (std::size_t slot = 0; slot < mWarriors; ++slot) {
                mVoices[slot].PresentCycle(values[slot]);
            }
        }
        // The counter is raised first, so after Reset or TakePart, which set it to the full
        // interval, selection happens on the very first frame.
        if ((mSamplesSinceSelect += 1.0) >= SelectSeconds * mSampleRate) {
            Select(ParaSettings.mMaxSounds);
        }
        // The share and each slot's gains glide with the PlacementSeconds constant, so a new
        // panorama or a new set of voices heard is not a jump.
        mHeardShare += (mHeardShareTarget - mHeardShare) * mPlacementRate;

        double left = 0.0;
        double right = 0.0;
        for (std::size_t slot = 0; slot < mRendered; ++slot) {
            TStereoGains& gains = mGains[slot];
            gains.mLeft += (wantedGains[slot].mLeft - gains.mLeft) * mPlacementRate;
            gains.mRight += (wantedGains[slot].mRight - gains.mRight) * mPlacementRate;
            const double sample = mVoices[slot].Render();
            left += sample * gains.mLeft;
            right += sample * gains.mRight;
        }
        // The offset is removed before the level control measures power, and the ramp and volume
        // come after its gain, so the gain cannot undo a fade.
        left = mDcLeft.Process(left * mHeardShare);
        right = mDcRight.Process(right * mHeardShare);
        mLevel.Process(left, right);
        const double ramp = mRamp.Next();
        // The volume moves at most mVolumeStep per frame towards the clamped setting and never
        // past it.
        mVolume = mVolume < wantedVolume ? std::min(wantedVolume, mVolume + mVolumeStep)
                                         : std::max(wantedVolume, mVolume - mVolumeStep);
        ParaStereo[2 * frame] = left * ramp * mVolume;
        ParaStereo[2 * frame + 1] = right * ramp * mVolume;
    }
    // Voices that have faded out for good need no more rendering.
    while (mRendered > mWarriors && mVoices[mRendered - 1].Quiet()) {
        --mRendered;
    }
}
