# Shared by the server scripts: the folder and ports the launcher (TestSupport/TestServer.cpp) hands over.
# Sourced, never run. Scripts run with the private folder as $1 and their ports in PALLESK_SERVER_PORTS.
set -euo pipefail

folder=${1:?usage: $0 FOLDER (ports in PALLESK_SERVER_PORTS)}
folder=$(cd "$folder" && pwd)
read -r -a ports <<< "${PALLESK_SERVER_PORTS:?PALLESK_SERVER_PORTS is not set}"
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The port at an index, or a clear failure when the launcher was asked for too few.
port() {
    local index=$1
    if [ "$index" -ge "${#ports[@]}" ]; then
        echo "$(basename "$0"): needs at least $((index + 1)) ports" >&2
        exit 2
    fi
    echo "${ports[$index]}"
}

running_as_root() { [ "$(id -u)" -eq 0 ]; }

# A test CA and a server certificate for 127.0.0.1 and localhost signed by it, made fresh for this run:
# DIR/ca.pem (what clients trust), DIR/server.pem, DIR/server.key and DIR/server-with-key.pem.
make_certificates() {
    local dir=$1
    mkdir -p "$dir"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
        -subj "/CN=Pallesk Test CA" -keyout "$dir/ca.key" -out "$dir/ca.pem" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -subj "/CN=127.0.0.1" -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
    printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
        "extendedKeyUsage=serverAuth" > "$dir/server.ext"
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
        -days 2 -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
    cat "$dir/server.pem" "$dir/server.key" > "$dir/server-with-key.pem"
    chmod 0644 "$dir/server.key" "$dir/server-with-key.pem"
}

# The system accounts of make-test-accounts, made there once; made here only where the set-up did not run.
ensure_test_accounts() {
    if ! running_as_root; then
        echo "$(basename "$0") needs root to log in the test accounts" >&2
        exit 2
    fi
    id palleskpw >/dev/null 2>&1 && id palleskkey >/dev/null 2>&1 || "$scripts/make-test-accounts"
}

# A folder both test accounts can write.
make_shared_data_folder() {
    mkdir -p "$1"
    chown palleskpw:pallesktest "$1"
    chmod 2775 "$1"
}

# FOLDER/ssh_config with the Host "test" that the clients of an SSH server on 127.0.0.1:PORT use: the run's
# own known-hosts file, no agent, no key but the one a test names, and the given authentication methods.
write_ssh_client_config() {
    local port=$1 methods=$2
    cat > "$folder/ssh_config" <<CONF
Host test
    HostName 127.0.0.1
    Port $port
    UserKnownHostsFile $folder/known_hosts
    GlobalKnownHostsFile /dev/null
    StrictHostKeyChecking yes
    IdentitiesOnly yes
    IdentityAgent none
    IdentityFile none
    PreferredAuthentications $methods
CONF
}
