// The module's entry in the program's server registry. The module holds the AWS credentials, the signer and
// the S3 documents so far; it has no file-system provider yet, so it adds no kind and s3:// addresses stay
// unconnectable ("can’t be connected").
namespace Pallesk {

void registerPalleskS3()
{
}

} // namespace Pallesk
