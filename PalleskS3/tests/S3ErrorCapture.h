#pragma once

#include "FileSystemProviderError.h"
#include "S3Error.h"

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// Runs work and answers the S3Error it throws (failing the case when it throws none).
template <class Work> S3Error s3ErrorOf(Work&& work)
{
    try {
        work();
    } catch (const S3Error& error) {
        return error;
    }
    ADD_FAILURE() << "no S3Error";
    return S3Error::noBucketsVisible();
}

// Runs work and answers the FileSystemProviderError it throws (failing the case when it throws none).
template <class Work> FileSystemProviderError providerErrorOf(Work&& work)
{
    try {
        work();
    } catch (const FileSystemProviderError& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "not a provider error: " << other.what();
        return FileSystemProviderError::operationFailed({}, {});
    }
    ADD_FAILURE() << "no FileSystemProviderError";
    return FileSystemProviderError::operationFailed({}, {});
}

} // namespace Pallesk::Testing
