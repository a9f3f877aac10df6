// The print system's own driverless printer (ippeveprinter) publishes itself
// through the machine's mDNS responder and will not run without one. Loaded
// before it, these stand in for the responder's client calls and publish
// nothing: the printer stays the test's own, reached only by its port.

#include <cstdint>

extern "C" {

typedef void (*Callback)(void *object, int state, void *userdata);

namespace {
int poll_object;
int client_object;
int group_object;
} // namespace

void *avahi_threaded_poll_new(void) { return &poll_object; }
const void *avahi_threaded_poll_get(void *poll) { return poll; }
int avahi_threaded_poll_start(void *poll) { (void)poll; return 0; }
void avahi_threaded_poll_lock(void *poll) { (void)poll; }
void avahi_threaded_poll_unlock(void *poll) { (void)poll; }

void *avahi_client_new(const void *poll, int flags, Callback callback, void *userdata, int *error)
{
    (void)poll, (void)flags, (void)callback, (void)userdata;
    if (error)
        *error = 0;
    return &client_object;
}

int avahi_client_errno(void *client) { (void)client; return 0; }
const char *avahi_client_get_host_name_fqdn(void *client) { (void)client; return "localhost"; }

void *avahi_entry_group_new(void *client, Callback callback, void *userdata)
{
    (void)client, (void)callback, (void)userdata;
    return &group_object;
}

int avahi_entry_group_add_service_strlst(void *group, int interface, int protocol, int flags, const char *name,
                                         const char *type, const char *domain, const char *host, uint16_t port,
                                         void *text)
{
    (void)group, (void)interface, (void)protocol, (void)flags, (void)name, (void)type, (void)domain, (void)host;
    (void)port, (void)text;
    return 0;
}

int avahi_entry_group_add_service_subtype(void *group, int interface, int protocol, int flags, const char *name,
                                          const char *type, const char *domain, const char *subtype)
{
    (void)group, (void)interface, (void)protocol, (void)flags, (void)name, (void)type, (void)domain, (void)subtype;
    return 0;
}

int avahi_entry_group_commit(void *group) { (void)group; return 0; }
int avahi_entry_group_free(void *group) { (void)group; return 0; }

} // extern "C"
