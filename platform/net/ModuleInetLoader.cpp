/*
 * Forwards every IInetTransfer call to a transfer made by the shared net module, and creates that
 * transfer at the first Load. Settings given before then are kept in members and copied onto the
 * new transfer by NewTransfer; settings given later go to both. When the module cannot be had,
 * Load returns FALSE and GetFailure reports Unavailable until a Reset or a later Load that
 * succeeds, while the readers answer as an idle loader would (empty data, status 0).
 */
#include "platform/net/ModuleInetLoader.h"

#include "platform/ProgramModule.h"
#include "platform/net/IInetModule.h"

namespace {

// A function-local static: one module object per process, built at the first call, so every loader
// shares its load state and the path UseModulePath gives.
ProgramModule &netModule()
{
    static ProgramModule module(QStringLiteral("vopanet.so"), QStringLiteral("net module"));
    return module;
}

} // namespace

ModuleInetLoader::ModuleInetLoader(int id)
    : m_id(id)
{
}

ModuleInetLoader::~ModuleInetLoader() = default;

void ModuleInetLoader::SetMaxSize(qint64 bytes)
{
    // Kept so that a transfer made later starts with it.
    m_maxSize = bytes;
    if (m_transfer)
        m_transfer->SetMaxSize(bytes);
}

void ModuleInetLoader::SetTimeouts(int idleMs, int totalMs)
{
    m_idleMs = idleMs;
    m_totalMs = totalMs;
    if (m_transfer)
        m_transfer->SetTimeouts(idleMs, totalMs);
}

void ModuleInetLoader::SetUserAgent(const QString &agent)
{
    m_userAgent = agent;
    if (m_transfer)
        m_transfer->SetUserAgent(agent);
}

BOOL ModuleInetLoader::Load(const QString &url, IInetLoader *callback)
{
    if (!m_transfer)
        m_transfer = NewTransfer();
    // Recomputed at every Load, so a later Load that does get the module clears it.
    m_unavailable = !m_transfer;
    return m_transfer ? m_transfer->Load(url, callback) : FALSE;
}

void ModuleInetLoader::Stop()
{
    if (m_transfer)
        m_transfer->Stop();
}

void ModuleInetLoader::Reset()
{
    m_unavailable = false;
    if (m_transfer)
        m_transfer->Reset();
}

bool ModuleInetLoader::IsBusy() const
{
    return m_transfer && m_transfer->IsBusy();
}

const QByteArray &ModuleInetLoader::GetData() const
{
    // Static so the returned reference stays valid when there is no transfer.
    static const QByteArray none;
    return m_transfer ? m_transfer->GetData() : none;
}

int ModuleInetLoader::GetStatusCode() const
{
    return m_transfer ? m_transfer->GetStatusCode() : 0;
}

IInetTransfer::Failure ModuleInetLoader::GetFailure() const
{
    // Unavailable outranks whatever failure the transfer holds.
    if (m_unavailable)
        return Failure::Unavailable;
    return m_transfer ? m_transfer->GetFailure() : Failure::None;
}

bool ModuleInetLoader::IsModuleLoaded()
{
    return netModule().IsLoaded();
}

void ModuleInetLoader::UseModulePath(const QString &path)
{
    netModule().UsePath(path);
}

std::unique_ptr<IInetTransfer> ModuleInetLoader::NewTransfer() const
{
    // A null module ends here with no transfer, which Load turns into FALSE.
    IInetModule *module = netModule().Load<IInetModule>();
    if (!module)
        return nullptr;
    std::unique_ptr<IInetTransfer> transfer = module->NewTransfer(m_id);
    transfer->SetMaxSize(m_maxSize);
    transfer->SetTimeouts(m_idleMs, m_totalMs);
    transfer->SetUserAgent(m_userAgent);
    return transfer;
}
