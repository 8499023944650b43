#!/usr/bin/env bash
# apache2 with WebDAV (mod_dav, mod_dav_fs) on three ports:
#   port 0  http: DAV on FOLDER/dav (anonymous), with
#           /basic/    Basic realm "Pallesk Basic", /digest/ Digest realm "Pallesk Digest" (the user
#                      palleskpw, password pallesk-test-password),
#           /norange/  a location that drops the Range header, so it answers whole bodies,
#           /redirect  302 to http://127.0.0.1:PORT2/target (and /redirect/X to .../target/X)
#           /slashed/  (this port only) answers a folder addressed without its trailing "/" with a 301 to
#                      the address with it, as servers with directory-slash rules do
#   port 1  https with the same content; the certificate is signed by FOLDER/tls/ca.pem
#   port 2  the second listener: serves FOLDER/second and logs every request with its Authorization header
#           in FOLDER/second-access.log (to show whether a client followed a redirect, and with what)
# Logs: FOLDER/access.log ("%h %u "%r" %>s %b "%{Range}i" "%{Expect}i""), FOLDER/types.log (""%r" %>s
# "%{Content-Type}i" "%{Content-Length}i"", what each request said of its body), FOLDER/error.log.
# pallesk-ports: 3
source "$(dirname "$0")/common.sh"
http=$(port 0)
https=$(port 1)
second=$(port 2)

mkdir -p "$folder/run" "$folder/dav/basic" "$folder/dav/digest" "$folder/dav/norange" "$folder/dav/slashed" \
    "$folder/second/target"
make_certificates "$folder/tls"
htpasswd -cb "$folder/htpasswd" palleskpw pallesk-test-password 2>/dev/null
digest_realm="Pallesk Digest"
printf '%s:%s:%s\n' palleskpw "$digest_realm" \
    "$(printf '%s' "palleskpw:$digest_realm:pallesk-test-password" | md5sum | cut -d' ' -f1)" > "$folder/htdigest"

modules=/usr/lib/apache2/modules
user_lines=""
if running_as_root; then
    # Workers run as www-data, so the served folders are theirs.
    user_lines=$'User www-data\nGroup www-data'
    chown -R www-data:www-data "$folder/dav" "$folder/second" "$folder/run"
fi

cat > "$folder/apache2.conf" <<CONF
ServerRoot "$folder"
ServerName 127.0.0.1
DefaultRuntimeDir "$folder/run"
PidFile "$folder/run/apache2.pid"
Mutex file:$folder/run default
$user_lines
Listen 127.0.0.1:$http
Listen 127.0.0.1:$https
Listen 127.0.0.1:$second

LoadModule mpm_event_module $modules/mod_mpm_event.so
LoadModule authz_core_module $modules/mod_authz_core.so
LoadModule authz_user_module $modules/mod_authz_user.so
LoadModule authn_core_module $modules/mod_authn_core.so
LoadModule authn_file_module $modules/mod_authn_file.so
LoadModule auth_basic_module $modules/mod_auth_basic.so
LoadModule auth_digest_module $modules/mod_auth_digest.so
LoadModule alias_module $modules/mod_alias.so
LoadModule dav_module $modules/mod_dav.so
LoadModule dav_fs_module $modules/mod_dav_fs.so
LoadModule headers_module $modules/mod_headers.so
LoadModule mime_module $modules/mod_mime.so
LoadModule rewrite_module $modules/mod_rewrite.so
LoadModule socache_shmcb_module $modules/mod_socache_shmcb.so
LoadModule ssl_module $modules/mod_ssl.so

StartServers 1
ServerLimit 4
ThreadsPerChild 16
MaxRequestWorkers 64
Timeout 60
KeepAlive On
TypesConfig /etc/mime.types
ErrorLog "$folder/error.log"
LogLevel warn
LogFormat "%h %u \"%r\" %>s %b \"%{Range}i\" \"%{Expect}i\"" pallesk
LogFormat "%h %u \"%r\" %>s %b \"%{Authorization}i\"" pallesk_second
CustomLog "$folder/access.log" pallesk
LogFormat "\"%r\" %>s \"%{Content-Type}i\" \"%{Content-Length}i\"" pallesk_types
CustomLog "$folder/types.log" pallesk_types

DavLockDB "$folder/run/davlock"
DocumentRoot "$folder/dav"
<Directory />
    AllowOverride None
    Require all denied
</Directory>
<Directory "$folder/dav">
    Dav On
    Options None
    AllowOverride None
    Require all granted
</Directory>
<Location /basic>
    AuthType Basic
    AuthName "Pallesk Basic"
    AuthBasicProvider file
    AuthUserFile "$folder/htpasswd"
    Require valid-user
</Location>
<Location /digest>
    AuthType Digest
    AuthName "$digest_realm"
    AuthDigestDomain /digest/
    AuthDigestProvider file
    AuthUserFile "$folder/htdigest"
    Require valid-user
</Location>
RewriteEngine On
RewriteCond "%{DOCUMENT_ROOT}%{REQUEST_URI}" -d
RewriteRule "^/slashed/(.*[^/])$" "/slashed/\$1/" [R=301,L]
<Location /norange>
    RequestHeader unset Range
</Location>
Redirect 302 /redirect http://127.0.0.1:$second/target

<VirtualHost 127.0.0.1:$https>
    SSLEngine on
    SSLCertificateFile "$folder/tls/server.pem"
    SSLCertificateKeyFile "$folder/tls/server.key"
</VirtualHost>

<VirtualHost 127.0.0.1:$second>
    DocumentRoot "$folder/second"
    CustomLog "$folder/second-access.log" pallesk_second
    <Directory "$folder/second">
        Dav On
        Require all granted
    </Directory>
</VirtualHost>
CONF

exec /usr/sbin/apache2 -d "$folder" -f "$folder/apache2.conf" -DFOREGROUND
