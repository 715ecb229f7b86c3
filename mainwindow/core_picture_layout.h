#pragma once

// How the core picture fills its area: the largest whole-pixel cells with which the
// whole core fits, the rows as wide as the area allows. Where even the smallest cells
// do not fit, the smallest are drawn and the picture control scales the picture down
// smoothly.

class TSimulatorCoreVisualizer;

// Lays ParaFrame out for an area of ParaWidth x ParaHeight pixels and sizes its
// picture to match.
void FitCorePicture(TSimulatorCoreVisualizer& ParaFrame, int ParaWidth, int ParaHeight);
