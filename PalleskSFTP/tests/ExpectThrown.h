#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

namespace Pallesk::Testing {

// Runs the work and answers the error of the expected type that it throws; any other outcome fails the test.
template <class Expected, class Work> Expected expectThrown(Work work)
{
    try {
        work();
    } catch (const Expected& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "another error: " << other.what();
        throw;
    }
    ADD_FAILURE() << "nothing was thrown";
    throw std::logic_error("nothing thrown");
}

} // namespace Pallesk::Testing
