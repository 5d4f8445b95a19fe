#pragma once

#include <string>
#include <vector>

#include "platform/engine/script/CommandLine.h"

// The batch command `avatar-maker render FILE.avatar -o OUT.png [--assets DIR]`:
// loads the avatar file into an editor without a window and writes the picture
// that an export would hand to the gallery. Prints the time it took; returns
// the process exit status (0 written, 1 export failed, 2 bad input, 3 out of
// memory). The avatar file may have at most the editor's 1 MiB, its
// background picture the picker's 32 MiB.
int RunRender(const engine::CommandLine& options);

// The render command for anything beyond one avatar file into one picture:
// the random avatar of a --seed, several avatar files and the seeds of a
// --seeds list into a folder, rendered by as many worker processes as --jobs
// says (one per core by default), and the export choices --size,
// --transparent and --round. Prints what it wrote and how fast; returns 0 when
// every picture was written, 2 when an input could not be read, 1 otherwise.
int RunRenderJobs(const engine::CommandLine& options);

// The names of a batch's pictures, one per stem (an avatar file's, a seed's):
// each stem as it is, a repeated one with "-2", "-3", ... after it, never two
// the same. Linear in the number of stems, however often one repeats.
std::vector<std::string> UniqueOutputNames(const std::vector<std::string>& stems);

// `avatar-maker random [--seed TEXT] -o OUT.avatar`: writes the avatar file of
// the random avatar that TEXT names (without --seed, of a new random text).
int RunRandom(const engine::CommandLine& options);
