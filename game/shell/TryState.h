#pragma once

namespace TernGameLibs {

// Where a song preview stands: closed, fading out the old music, or playing its span.
enum class TryState { close = 0, prepare = 1, playing = 2 };

} // namespace TernGameLibs
