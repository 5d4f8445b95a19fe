#pragma once

// The outcome of a memory game: the user cleared the field (Human), the time
// ran out (AI), or nothing is decided yet (None).
enum class Player { Human = 0, AI = 1, None = -1 };
