// Thirty tablets answering the whole survey at once against one workstation's tablet page, on
// loopback: each tablet opens its session with its code, reads the survey, and sends its
// answers one by one as a patient would (each after the previous one is acknowledged), then
// finishes. Reports the time each request took, seen from the tablet, and checks that every
// answer reached its patient's survey and draft. Run from the build tree: bench/bench_tablet
#include "core/Clock.h"
#include "survey/SurveyDraft.h"
#include "survey/TabletServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kTablets = 30;

// Predictable answers, so the check after the run can work out what each question should hold: 1
// gets "2", 2 gets "3", 3 gets "1".
QString answerFor(int n) {
    return QString::number(n % 3 + 1);
}

// One tablet: its own connection, one request at a time.
class Tablet : public QObject {
    Q_OBJECT
public:
    Tablet(QString base, QString code, int sex, QObject* parent)
        : QObject(parent), m_base(std::move(base)), m_code(std::move(code)), m_sex(sex) {}

    // Each request is sent from the previous reply's callback: start (which yields the token),
    // then the survey read, then the answers. A tablet therefore never has more than one request
    // in flight.
    void run() {
        post(QStringLiteral("/api/start"), QJsonObject{{QStringLiteral("code"), m_code}}, [this](const QJsonObject& o) {
            m_token = o.value(QStringLiteral("token")).toString().toLatin1();
            get(QStringLiteral("/api/survey"), [this](const QJsonObject&) { next(); });
        });
    }

    // Milliseconds per request, from send to finished, and the count of replies that came back
    // with an error. Both are read by the benchmark once the loop ends.
    std::vector<double> latencies;
    int failures = 0;

signals:
    void done();

private:
    // Questions 200 to 212 go only to sex 2, and 213 and up only to any other sex. A sex-1 tablet
    // skips 200 but answers 213.
    bool asks(int n) const {
        if (n >= 200 && n <= 212)
            return m_sex == 2;
        if (n >= 213)
            return m_sex != 2;
        return true;
    }
    // Question numbers are 1-based and run up to 224. Past the last asked question the tablet
    // sends finish and then emits done.
    void next() {
        while (m_question <= 224 && !asks(m_question))
            ++m_question;
        if (m_question > 224) {
            post(QStringLiteral("/api/finish"), {}, [this](const QJsonObject&) { emit done(); });
            return;
        }
        const int n = m_question++;
        post(QStringLiteral("/api/answer"), QJsonObject{{QStringLiteral("q"), n}, {QStringLiteral("a"), answerFor(n)}},
             [this](const QJsonObject&) { next(); });
    }
    // The shared timer is kept alive by the lambda until the reply finishes. A failed reply still
    // runs the continuation, with whatever object its body parses to, so the chain goes on.
    template <typename Then> void send(QNetworkReply* reply, Then then) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        connect(reply, &QNetworkReply::finished, this, [this, reply, timer, then] {
            latencies.push_back(double(timer->nsecsElapsed()) / 1e6);
            if (reply->error() != QNetworkReply::NoError)
                ++failures;
            const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            then(o);
        });
    }
    QNetworkRequest request(const QString& path) const {
        QNetworkRequest r(QUrl(m_base + path));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Only the start request goes without a token.
        if (!m_token.isEmpty())
            r.setRawHeader("Authorization", "Bearer " + m_token);
        return r;
    }
    template <typename Then> void post(const QString& path, const QJsonObject& body, Then then) {
        send(m_net.post(request(path), QJsonDocument(body).toJson(QJsonDocument::Compact)), then);
    }
    template <typename Then> void get(const QString& path, Then then) { send(m_net.get(request(path)), then); }

    // Parented to the tablet, so moving the holder to the client thread takes the network manager
    // along too.
    QNetworkAccessManager m_net{this};
    QString m_base;
    QString m_code;
    int m_sex;
    QByteArray m_token;
    int m_question = 1;
};

void BM_ThirtyTablets(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir drafts;
        Clock clock;
        TabletServer server(clock, QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        // Port 0 lets the system pick any free port on loopback for each iteration.
        if (!server.start(QHostAddress::LocalHost, 0)) {
            state.SkipWithError("the tablet page cannot listen");
            return;
        }
        // Each SurveyAnswers sits behind a unique_ptr, so the object handed to openSession keeps
        // its address as the vector grows.
        std::vector<std::unique_ptr<SurveyAnswers>> records;
        QStringList codes;
        for (int t = 0; t < kTablets; ++t) {
            records.push_back(std::make_unique<SurveyAnswers>());
            // Odd tablets are sex 2 and even ones sex 1, matching the sex each Tablet is given
            // below.
            TabletSession* s = server.openSession({t + 1, QStringLiteral("Patient %1").arg(t + 1), t % 2 ? 2 : 1},
                                                  *records.back(), drafts.path());
            codes << s->code();
        }

        // The tablets run on a thread of their own, so the page answers on this one as it does
        // in the program.
        QThread clients;
        // The tablets are created here and then moved as one tree, through their parent, before
        // the thread starts.
        auto* holder = new QObject;
        std::vector<Tablet*> tablets;
        for (int t = 0; t < kTablets; ++t)
            tablets.push_back(new Tablet(server.shortAddress(), codes[t], t % 2 ? 2 : 1, holder));
        holder->moveToThread(&clients);
        int finished = 0;
        QEventLoop loop;
        // The loop is the connection's context, so done, emitted on the client thread, is
        // delivered to this thread and finished is only touched here.
        for (Tablet* tablet : tablets)
            QObject::connect(tablet, &Tablet::done, &loop, [&] {
                if (++finished == kTablets)
                    loop.quit();
            });
        clients.start();
        // Queued to the tablets' thread, where run starts once that thread's event loop is going.
        for (Tablet* tablet : tablets)
            QMetaObject::invokeMethod(tablet, &Tablet::run);
        // Two minutes at most. When it expires, finished and answers_stored show how far the
        // tablets got.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit); // bounded, whatever happens
        loop.exec();
        QMetaObject::invokeMethod(holder, &QObject::deleteLater);
        std::vector<double> all;
        int failures = 0;
        for (Tablet* tablet : tablets) {
            all.insert(all.end(), tablet->latencies.begin(), tablet->latencies.end());
            failures += tablet->failures;
        }
        clients.quit();
        clients.wait();

        // Counts each question the tablet was asked; the asked test repeats asks() with odd t as
        // sex 2. An answer counts as stored only if both the in-memory record and the saved draft
        // hold answerFor(n) at index n - 1.
        int stored = 0;
        int expected = 0;
        for (int t = 0; t < kTablets; ++t) {
            const auto draft = SurveyDrafts::load(drafts.path(), t + 1);
            for (int n = 1; n <= 224; ++n) {
                const bool asked = (n >= 200 && n <= 212) ? t % 2 : (n >= 213 ? !(t % 2) : true);
                if (!asked)
                    continue;
                ++expected;
                if (records[t]->answer(n - 1) == answerFor(n) && draft && draft->answers.answer(n - 1) == answerFor(n))
                    ++stored;
            }
        }
        std::sort(all.begin(), all.end());
        // Takes the sample at the truncated rank q × (count − 1). If every tablet finishes there
        // are 15 × 215 + 15 × 214 = 6,435 requests, and p95 is sample 6112.
        const auto at = [&](double q) { return all.empty() ? 0.0 : all[size_t(q * double(all.size() - 1))]; };
        state.counters["tablets_finished"] = finished;
        state.counters["requests"] = double(all.size());
        state.counters["failures"] = failures;
        state.counters["answers_stored"] = stored;
        state.counters["answers_expected"] = expected;
        state.counters["p50_ms"] = at(0.5);
        state.counters["p95_ms"] = at(0.95);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = all.empty() ? 0.0 : all.back();
        // Counts the requests that took 50 ms or more.
        state.counters["over_50ms"] = double(std::count_if(all.begin(), all.end(), [](double ms) { return ms >= 50; }));
    }
}
// A single iteration measured in wall-clock time, since the work runs on two threads and over the
// network.
BENCHMARK(BM_ThirtyTablets)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_tablet.moc"
