#!/bin/sh
# For SSH_ASKPASS (with SSH_ASKPASS_REQUIRE=force): answers every prompt with PALLESK_ASKPASS_ANSWER.
printf '%s\n' "$PALLESK_ASKPASS_ANSWER"
