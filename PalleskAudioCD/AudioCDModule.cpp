// The audio-CD module registers no file source yet.
namespace Pallesk {

void registerPalleskAudioCD() {}

} // namespace Pallesk
