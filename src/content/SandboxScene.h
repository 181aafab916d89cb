// The sandbox: the engine's living example of every feature, run with `denim --scene
// sandbox`. A lit, denim-textured skinned figure walks in place under a warm key light with a
// blob shadow; a world sprite floats beside it; a confetti burst replays every two seconds; a
// HUD card holds a label, an emoji, a bar that fills over time and a button that counts its
// presses into the label.
#pragma once

#include "platform/Math.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Mesh.h"

namespace denim {

// Object names scripts and tests look for.
inline constexpr const char* kSandboxButton = "SandboxButton";
inline constexpr const char* kSandboxLabel = "SandboxLabel";
inline constexpr const char* kSandboxSprite = "SandboxSprite";
inline constexpr const char* kSandboxFigure = "SandboxFigure";
inline constexpr const char* kSandboxBar = "SandboxBarFill";
// The camera's clear colour.
inline constexpr Color kSandboxBackdrop = Color::Hex(0xFBEAF0);

// Two tapered legs and a waist band, skinned on five bones (0 hips, 1 thigh L, 2 shin L,
// 3 thigh R, 4 shin R) laid out as the figure builds them, in the figure's space (metres,
// feet at y 0). Bind poses are left for the builder, which knows the bones' placement.
MeshPtr MakeSandboxLegs();
// One second of walking in place: legs swing, knees bend, arms swing against them, hips bob.
AnimationClipPtr MakeSandboxWalk();

void BuildSandboxScene();

}  // namespace denim
