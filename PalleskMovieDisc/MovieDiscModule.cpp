// The movie-disc module registers no file source: the inspector reaches its stores directly.
namespace Pallesk {

void registerPalleskMovieDisc() {}

} // namespace Pallesk
