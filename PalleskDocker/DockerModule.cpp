// The Docker engine's objects have no address and no saved server: registering adds nothing to the
// server registry. The application finds the engine (DockerEngine::locate) and hands the provider to a pane.
namespace Pallesk {

void registerPalleskDocker() {}

} // namespace Pallesk
