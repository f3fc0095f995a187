// The design document: written, read back, and read strictly about types
// and leniently about the rest.
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <optional>
#include <sys/stat.h>
#include <string>

#include "export/design_document.h"
#include "export/output_formats.h"
#include "run_tool.h"
#include "test_files.h"

namespace {

// A document of these layers (and top-level members before them).
// (Plain literals: moc does not read raw strings.)
std::string Doc(const std::string& layer, const std::string& top = "") {
  // `top` is pasted in as it stands, so one that is not empty must end with a comma. `layer` may
  // hold several objects with commas between them, as in "{}, {}", or something that is no object
  // at all.
  return "{\"format\": \"orbiloq-design\", \"version\": 1, " + top + "\"layers\": [" + layer + "]}";
}

// Every value is spelled out although each equals its default, so changing a default in the
// program makes ExampleIsTheDefaultDesign fail until this text agrees again.
const char* kExampleLayer =
    "{\"name\": \"Curve 1\", \"visible\": true, \"family\": \"epitrochoid\", \"baseRadius\": 145,"
    " \"drawRadius\": 112, \"p\": 5, \"q\": 12, \"width\": 5, \"lineColor\": \"#000080\","
    " \"fillMain\": [\"#00ff00\", \"#ffff00\"], \"fillBack\": [\"#000080\", \"#00ffff\"], \"gradient\": true}";

}  // namespace

class TestDesignDocument : public QObject {
  Q_OBJECT

 private slots:
  // The example document is the default design, key for key.
  void ExampleIsTheDefaultDesign() {
    const DesignReadResult r = ParseDesignDocument(Doc(kExampleLayer, "\"zoomToFit\": false, \"selected\": 0, "));
    QVERIFY(r.Ok());
    // Checked apart from the design: a value corrected to the default would still give an equal
    // design and go unnoticed.
    QVERIFY(r.corrections.empty());
    QVERIFY(r.design == Design());
    // And an empty layer is the defaults too.
    QVERIFY(ParseDesignDocument(Doc("{}")).design == Design());
  }

  // Takes a design through a file and back, with values that are easy to lose: 0.1 has no exact
  // binary form and needs enough digits in the text, 2147483647 is the largest int32, and a Null
  // colour must not come back as the default one.
  void RoundTrip() {
    Design d;
    CurveParams p;
    p.family = Hypotrochoid;
    p.baseRadius = 123.25;
    p.drawRadius = 0.1;
    p.valueP = 1000;
    p.valueQ = 2147483647;
    p.penWidth = 17;
    p.lineColor = Color::Null();
    p.fillMain1 = Color(1, 2, 3);
    p.fillBack2 = Color::Null();
    p.gradientFill = false;
    d.SetParams(0, p);
    d.Add();
    // Quotes and the backslash need escapes in JSON, and the first letter takes more than one byte
    // in UTF-8.
    d.Rename(1, "Ä \"quoted\" <layer> \\ 1");
    d.SetVisible(0, false);
    d.Add();
    // The second of three layers, so neither the first nor the last would pass for it if the
    // selection were lost.
    d.Select(1);
    d.zoomToFit = true;
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.design").toStdString();
    QVERIFY(!WriteDesignFile(path, d).IsError());
    const DesignReadResult r = ReadDesignFile(path);
    QVERIFY(r.Ok());
    QVERIFY(r.corrections.empty());
    QVERIFY(r.design == d);
    // Written once more, the same bytes.
    QCOMPARE(DesignDocumentText(r.design), DesignDocumentText(d));
  }

  // A layer's track is written only where it is not the circle, and read
  // back as it was.
  void TrackRoundTrip() {
    // One CurveParams serves all three layers, so what is set for one carries over to the next.
    // The oval never sets its sides, and the 3 in the expected text is the default.
    Design d;
    CurveParams p;
    p.track = TrackOval;
    p.trackStraight = 77.5;
    d.SetParams(0, p);
    d.Add();
    p.track = TrackPolygon;
    p.trackSides = 7;
    p.trackStraight = 20;
    d.SetParams(1, p);
    d.Add();
    // p still holds the polygon's 20 and 7, but a circle's layer writes no track, so they are not
    // in the text. That is why the third layer is compared by its shape alone further down, and
    // the first two by all their parameters.
    p.track = TrackCircle;
    d.SetParams(2, p);
    const std::string text = DesignDocumentText(d);
    QVERIFY2(text.find("\"track\": {\n        \"shape\": \"oval\",\n        \"straight\": 77.5,\n        \"sides\": 3\n      }") !=
                 std::string::npos,
             text.c_str());
    QVERIFY(text.find("\"shape\": \"polygon\",\n        \"straight\": 20,\n        \"sides\": 7") != std::string::npos);
    // The circle's layer is written as before tracks.
    QCOMPARE(QString::fromStdString(text).count("\"track\""), 2);
    const DesignReadResult r = ParseDesignDocument(text);
    QVERIFY(r.Ok());
    QVERIFY(r.corrections.empty());
    for (int i = 0; i < 2; ++i) QVERIFY(r.design.At(i).params == d.At(i).params);
    QCOMPARE(r.design.At(2).params.track, int32_t(TrackCircle));
    // Compares the text up to the third layer's name, which takes in both layers that have a
    // track.
    QCOMPARE(DesignDocumentText(r.design).substr(0, text.find("Curve 3")), text.substr(0, text.find("Curve 3")));
  }

  // A blend is written as the steps or the waves it is, read back
  // the same, and its guides' indices are the layers'.
  void BlendRoundTrip() {
    Design d;
    d.Add();
    d.Add();
    d.Add();
    std::vector<Layer> layers = d.Layers();
    Blend steps;
    steps.from = 0;
    steps.to = 1;
    steps.steps = 12;
    steps.ends = false;
    layers[2].blend = steps;
    Blend waves;
    waves.from = 2;
    waves.to = 0;
    waves.by = BlendBy::kLength;
    waves.wave = true;
    waves.waves = 40;
    waves.lines = 9;
    waves.shape = BlendShape::kTriangle;
    waves.loop = 1.25;
    waves.turnStep = 7.5;
    waves.lastLineColor = Color(255, 0, 0);
    layers[3].blend = waves;
    d.Assign(layers, 3);
    const std::string text = DesignDocumentText(d);
    QVERIFY2(text.find("\"blend\": {\n        \"from\": 0,\n        \"to\": 1,\n        \"by\": \"t\",\n        "
                       "\"steps\": 12,\n        \"ends\": false\n      }") != std::string::npos,
             text.c_str());
    QVERIFY2(text.find("\"blend\": {\n        \"from\": 2,\n        \"to\": 0,\n        \"by\": \"length\",\n        "
                       "\"waves\": 40,\n        \"lines\": 9,\n        \"shape\": \"triangle\",\n        "
                       "\"loop\": 1.25,\n        \"turnStep\": 7.5,\n        \"lastLineColor\": \"#ff0000\"\n      }") !=
                 std::string::npos,
             text.c_str());
    QCOMPARE(QString::fromStdString(text).count("\"blend\""), 2);
    const DesignReadResult r = ParseDesignDocument(text);
    QVERIFY(r.Ok());
    QVERIFY(r.corrections.empty());
    QVERIFY(r.design == d);
    // A layer's move takes its index along, in the file as in the design.
    d.MoveUp(0);
    const DesignReadResult moved = ParseDesignDocument(DesignDocumentText(d));
    QCOMPARE(moved.design.At(2).blend->from, 1);
    QCOMPARE(moved.design.At(2).blend->to, 0);
    QCOMPARE(moved.design.At(3).blend->to, 1);
  }

  // A layer's arms are written only where it has some, every digit kept,
  // and read back as they were; the roulette giving way with them.
  void ArmsRoundTrip() {
    Design d;
    CurveParams p;
    p.arms = {{30, 1, 0}, {0.1 + 0.2, -14, 89.999999999999}, {1000000, 0, -360}};
    d.SetParams(0, p);
    d.Add();
    p.arms = {{12.5, 1000, 45}};
    p.armsAlone = true;
    d.SetParams(1, p);
    d.Add();
    d.SetParams(2, CurveParams());
    const std::string text = DesignDocumentText(d);
    QVERIFY2(text.find("\"arms\": [\n        {\n          \"length\": 30,\n          \"turns\": 1,\n          \"angle\": 0\n") !=
                 std::string::npos,
             text.c_str());
    QCOMPARE(QString::fromStdString(text).count("\"arms\""), 2);
    QCOMPARE(QString::fromStdString(text).count("\"armsAlone\": true"), 1);
    const DesignReadResult r = ParseDesignDocument(text);
    QVERIFY(r.Ok());
    QVERIFY(r.corrections.empty());
    QVERIFY(r.design == d);
    QCOMPARE(DesignDocumentText(r.design), text);
    // The layer without arms is written as before them.
    const std::string plain = DesignDocumentText(Design());
    QVERIFY(plain.find("arms") == std::string::npos);
  }

  // Refused with the reason and where; the design given back is a default.
  void Refused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("where");
    const auto row = [](const char* name, const std::string& text, ErrorCode code,
                        const char* where = "") {
      QTest::newRow(name) << QByteArray::fromStdString(text) << int(code) << QString(where);
    };
    row("not JSON", "{\"format\": ", ErrorCode::kDesignNotJson);
    row("not UTF-8", Doc("{\"name\": \"\xff\xfe\"}"), ErrorCode::kDesignNotJson);
    row("empty file", "", ErrorCode::kDesignNotJson);
    row("a list", "[]", ErrorCode::kDesignWrongFormat);
    row("no format", "{\"version\": 1, \"layers\": []}", ErrorCode::kDesignWrongFormat);
    row("another format", "{\"format\": \"svg\", \"layers\": []}", ErrorCode::kDesignWrongFormat);
    row("newer version", "{\"format\": \"orbiloq-design\", \"version\": 2}", ErrorCode::kDesignNewerVersion, "2");
    row("version as text", "{\"format\": \"orbiloq-design\", \"version\": \"1\"}", ErrorCode::kDesignWrongType,
        "version");
    row("layers not a list", "{\"format\": \"orbiloq-design\", \"layers\": {}}", ErrorCode::kDesignWrongType,
        "layers");
    row("a layer not an object", Doc("5"), ErrorCode::kDesignWrongType, "layers[0]");
    row("p as text", Doc("{\"p\": \"5\"}"), ErrorCode::kDesignWrongType, "layers[0].p");
    row("p not whole", Doc("{\"p\": 5.5}"), ErrorCode::kDesignWrongType, "layers[0].p");
    row("radius as text", Doc("{}, {\"baseRadius\": \"big\"}"), ErrorCode::kDesignWrongType,
        "layers[1].baseRadius");
    row("visible as number", Doc("{\"visible\": 1}"), ErrorCode::kDesignWrongType, "layers[0].visible");
    row("name as number", Doc("{\"name\": 7}"), ErrorCode::kDesignWrongType, "layers[0].name");
    row("family as number", Doc("{\"family\": 2}"), ErrorCode::kDesignWrongType, "layers[0].family");
    row("colour as number", Doc("{\"lineColor\": 128}"), ErrorCode::kDesignWrongType, "layers[0].lineColor");
    row("one fill colour", Doc("{\"fillMain\": [\"#000000\"]}"), ErrorCode::kDesignWrongType,
        "layers[0].fillMain");
    // Inside a group, named with its group.
    row("track shape as number", Doc("{\"track\": {\"shape\": 1}}"), ErrorCode::kDesignWrongType,
        "layers[0].track.shape");
    row("track not an object", Doc("{\"track\": \"oval\"}"), ErrorCode::kDesignWrongType, "layers[0].track");
    row("sides not whole", Doc("{\"track\": {\"sides\": 3.5}}"), ErrorCode::kDesignWrongType,
        "layers[0].track.sides");
    row("straight as text", Doc("{}, {\"track\": {\"straight\": \"50\"}}"), ErrorCode::kDesignWrongType,
        "layers[1].track.straight");
    row("copies as text", Doc("{\"repeat\": {\"copies\": \"x\"}}"), ErrorCode::kDesignWrongType,
        "layers[0].repeat.copies");
    row("copies as null", Doc("{\"repeat\": {\"copies\": null}}"), ErrorCode::kDesignWrongType,
        "layers[0].repeat.copies");
    row("turn step as list", Doc("{\"repeat\": {\"turnStep\": [10]}}"), ErrorCode::kDesignWrongType,
        "layers[0].repeat.turnStep");
    row("last line colour as number", Doc("{\"repeat\": {\"lastLineColor\": 5}}"), ErrorCode::kDesignWrongType,
        "layers[0].repeat.lastLineColor");
    row("blend not an object", Doc("{}, {}, {\"blend\": [0, 1]}"), ErrorCode::kDesignWrongType, "layers[2].blend");
    row("blend without from", Doc("{}, {}, {\"blend\": {\"to\": 1}}"), ErrorCode::kDesignWrongType,
        "layers[2].blend.from");
    row("blend guide as text", Doc("{}, {}, {\"blend\": {\"from\": \"0\", \"to\": 1}}"),
        ErrorCode::kDesignWrongType, "layers[2].blend.from");
    row("blend by an unknown measure", Doc("{}, {}, {\"blend\": {\"from\": 0, \"to\": 1, \"by\": \"angle\"}}"),
        ErrorCode::kDesignWrongType, "layers[2].blend.by");
    row("blend of an unknown shape",
        Doc("{}, {}, {\"blend\": {\"from\": 0, \"to\": 1, \"waves\": 3, \"shape\": \"square\"}}"),
        ErrorCode::kDesignWrongType, "layers[2].blend.shape");
    row("blend steps not whole", Doc("{}, {}, {\"blend\": {\"from\": 0, \"to\": 1, \"steps\": 2.5}}"),
        ErrorCode::kDesignWrongType, "layers[2].blend.steps");
    row("blend of itself", Doc("{}, {}, {\"blend\": {\"from\": 2, \"to\": 1}}"), ErrorCode::kDesignBlend,
        "layer 3 blends itself: a blend's guides are other layers");
    row("blend of a missing layer", Doc("{}, {}, {\"blend\": {\"from\": 0, \"to\": 3}}"), ErrorCode::kDesignBlend,
        "layer 3 blends the layer of index 3, which the design does not have (its indices run from 0 to 2)");
    row("blends in a circle",
        Doc("{}, {\"blend\": {\"from\": 0, \"to\": 2}}, {\"blend\": {\"from\": 1, \"to\": 0}}"),
        ErrorCode::kDesignBlend,
        "layer 2's blend comes back to itself through its guides: blends may not go round in a circle");
    row("arms not a list", Doc("{\"arms\": {\"length\": 5}}"), ErrorCode::kDesignWrongType, "layers[0].arms");
    row("an arm not an object", Doc("{\"arms\": [5]}"), ErrorCode::kDesignWrongType, "layers[0].arms[0]");
    row("an arm without a length", Doc("{\"arms\": [{\"turns\": 2}]}"), ErrorCode::kDesignWrongType,
        "layers[0].arms[0].length");
    row("an arm without turns", Doc("{\"arms\": [{\"length\": 2}]}"), ErrorCode::kDesignWrongType,
        "layers[0].arms[0].turns");
    row("a negative length", Doc("{}, {\"arms\": [{\"length\": 1, \"turns\": 1}, {\"length\": -1, \"turns\": 1}]}"),
        ErrorCode::kDesignWrongType, "layers[1].arms[1].length");
    row("turns not whole", Doc("{\"arms\": [{\"length\": 1, \"turns\": 1.5}]}"), ErrorCode::kDesignWrongType,
        "layers[0].arms[0].turns");
    row("turns too many", Doc("{\"arms\": [{\"length\": 1, \"turns\": -1001}]}"), ErrorCode::kDesignWrongType,
        "layers[0].arms[0].turns");
    row("angle as text", Doc("{\"arms\": [{\"length\": 1, \"turns\": 1, \"angle\": \"0\"}]}"),
        ErrorCode::kDesignWrongType, "layers[0].arms[0].angle");
    row("angle past a turn", Doc("{\"arms\": [{\"length\": 1, \"turns\": 1, \"angle\": 361}]}"),
        ErrorCode::kDesignWrongType, "layers[0].arms[0].angle");
    std::string arms = "{\"length\": 1, \"turns\": 1}";
    for (int i = 0; i < kMaxArms; ++i) arms += ", {\"length\": 1, \"turns\": 1}";
    row("501 arms", Doc("{\"arms\": [" + arms + "]}"), ErrorCode::kDesignWrongType, "layers[0].arms");
    row("arms alone without arms", Doc("{\"armsAlone\": true}"), ErrorCode::kDesignWrongType,
        "layers[0].armsAlone");
    row("arms alone as text", Doc("{\"arms\": [{\"length\": 1, \"turns\": 1}], \"armsAlone\": \"yes\"}"),
        ErrorCode::kDesignWrongType, "layers[0].armsAlone");
    row("selected as text", Doc("{}", "\"selected\": \"0\", "), ErrorCode::kDesignWrongType, "selected");
    row("zoom as text", Doc("{}", "\"zoomToFit\": \"yes\", "), ErrorCode::kDesignWrongType, "zoomToFit");
    std::string many = "{}";
    for (int i = 1; i <= Design::kMaxLayers; ++i) many += ",{}";
    row("1001 layers", Doc(many), ErrorCode::kDesignTooManyLayers, "1001");
    row("an SVG from elsewhere",
        "\xef\xbb\xbf <?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>x</metadata></svg>",
        ErrorCode::kDesignForeignSvg);
    row("an SVG carrying no JSON", "<svg><metadata id=\"orbiloq-design\">nope</metadata></svg>",
        ErrorCode::kDesignNotJson);
    row("an SVG carrying another format",
        "<svg><metadata id=\"orbiloq-design\">{&quot;format&quot;: 1}</metadata></svg>",
        ErrorCode::kDesignWrongFormat);
    // What an SVG carries is read as JSON only, never as an SVG again.
    std::string nested = "<svg><metadata id=\"orbiloq-design\">";
    for (int i = 0; i < 100000; ++i) nested += "&lt;svg>&lt;metadata id=\"orbiloq-design\">";
    row("an SVG carrying SVGs", nested + "{}</metadata></svg>", ErrorCode::kDesignNotJson);
    std::string unclosed = "<svg>";
    for (int i = 0; i < 100000; ++i) unclosed += "<metadata id=\"orbiloq-design\">";
    row("an SVG of unclosed elements", unclosed + "{}</metadata></svg>", ErrorCode::kDesignForeignSvg);
    const std::string carried = Doc("{}");
    row("an SVG whose design is commented out",
        "<svg><!-- <metadata id=\"orbiloq-design\">" + carried + "</metadata> --></svg>", ErrorCode::kDesignForeignSvg);
    row("an SVG whose group has the id", "<svg><g id=\"orbiloq-design\">" + carried + "</g></svg>",
        ErrorCode::kDesignForeignSvg);
    row("an SVG whose design is not closed", "<svg><metadata id=\"orbiloq-design\">" + carried + "</svg>",
        ErrorCode::kDesignForeignSvg);
    row("an SVG broken before its design",
        "<svg><metadata id=orbiloq-design>x</metadata><metadata id=\"orbiloq-design\">" + carried + "</metadata></svg>",
        ErrorCode::kDesignForeignSvg);
  }

  // An SVG written with a design carries it, names with markup and all,
  // stays valid XML, and reads back as the same design; without one it is
  // the plain picture.
  void SvgCarriesTheDesign() {
    Design d;
    // The name holds characters that XML must escape, the sequence that ends a CDATA section, and
    // a letter of two bytes in UTF-8.
    d.Rename(0, "<a> & ]]> \"b\" \xc3\xa4");
    d.Add();
    d.Add();
    d.SetVisible(1, false);
    CurveParams p = d.At(2).params;
    p.valueP = 7;
    p.lineColor = Color::Null();
    d.SetParams(2, p);
    d.Select(1);
    d.zoomToFit = true;
    QTemporaryDir dir;
    const QString path = dir.filePath("d.svg");
    const DesignPlot plot = BuildDesignPlot(d, 0, 0);
    QVERIFY(!WriteOutput(plot, path.toStdString(), {}, {}, &d).IsError());
    const DesignReadResult r = ReadDesignFile(path.toStdString());
    QVERIFY(r.Ok());
    QVERIFY(r.corrections.empty());
    QVERIFY(r.design == d);

    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", path});
    // This is false when xmllint cannot be started, so the test fails where the program is not
    // installed. Its messages are compared before the exit code, so that a failure shows what it
    // objected to.
    QVERIFY(xmllint.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(xmllint.readAllStandardError()), QString());
    QCOMPARE(xmllint.exitCode(), 0);

    const OutputFormat& svg = *FormatOfFile("x.svg");
    const std::string plain = *EncodeOutput(svg, plot);
    std::string carrying = *EncodeOutput(svg, plot, {}, {}, &d);
    QVERIFY(plain.find("<metadata") == std::string::npos);
    const size_t open = carrying.find("<metadata id=\"orbiloq-design\">");
    const size_t close = carrying.find("</metadata>\n");
    QVERIFY(open != std::string::npos && close != std::string::npos);
    // The end tag has 11 characters and the line feed after it makes 12, so the erase takes out
    // the whole element with its line end. What is left must equal the plain picture byte for
    // byte.
    QCOMPARE(carrying.erase(open, close + 12 - open), plain);
    // Only the SVG carries it.
    QCOMPARE(*EncodeOutput(*FormatOfFile("x.scr"), plot, {}, {}, &d), *EncodeOutput(*FormatOfFile("x.scr"), plot));
  }

  // The design document is a row of the output formats: written through it
  // it is the document, and without a design it is no format.
  void DocumentThroughTheFormats() {
    Design d;
    d.Add();
    d.Rename(1, "Top");
    QTemporaryDir dir;
    const std::string path = dir.filePath("d.orbiloq").toStdString();
    const DesignPlot plot = BuildDesignPlot(d, 0, 0);
    QVERIFY(!WriteOutput(plot, path, {}, {}, &d).IsError());
    QCOMPARE(ReadAll(QString::fromStdString(path)), QByteArray::fromStdString(DesignDocumentText(d)));
    // Replaces the document by a marker, so that the refused write below can be seen to leave an
    // existing file untouched.
    QVERIFY(WriteAll(QString::fromStdString(path), "kept"));
    const Error error = WriteOutput(plot, path);
    QCOMPARE(error.Code(), ErrorCode::kUnknownFormat);
    // The detail is the extension with its dot, not the whole path.
    QCOMPARE(error.Detail(), std::string(".orbiloq"));
    QCOMPARE(ReadAll(QString::fromStdString(path)), QByteArray("kept"));
    QCOMPARE(FormatOfFile("d.orbiloq")->command, SaveCommand::kDesign);
  }

  // Whatever a name holds, both SVGs are XML that xmllint reads without a
  // word, the layer is labelled with the name less what XML forbids, and
  // the carried design gives the name back.
  void SvgOfAnyName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("label");     // as an XML reader reads the label
    QTest::addColumn<QByteArray>("readBack");  // the name in the design read back
    const auto row = [](const char* rowName, const QByteArray& name, const QString& label,
                        const QByteArray& back) { QTest::newRow(rowName) << name << label << back; };
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows, and b is one. The label loses the character, which XML forbids, while the carried
    // design keeps it.
    row("U+FFFE", "a\xef\xbf\xbe" "b", "ab", "a\xef\xbf\xbe" "b");
    row("U+FFFF", "\xef\xbf\xbf" "a\xef\xbf\xbf", "a", "\xef\xbf\xbf" "a\xef\xbf\xbf");
    // The label loses all six control characters between a and b; the design's JSON can escape
    // them and gives them back.
    row("C0 controls", QByteArray("a\x01\x08\x0b\x0c\x1b\x1f" "b", 8), "ab", QByteArray("a\x01\x08\x0b\x0c\x1b\x1f" "b", 8));
    // XML allows these three, but a reader turns them into blanks when they stand bare in an
    // attribute. The label keeps them only if they are written as character references.
    row("tab, line feed, return", "a\tb\nc\rd", "a\tb\nc\rd", "a\tb\nc\rd");
    row("markup", "<a> & \"q\" ']]>", "<a> & \"q\" ']]>", "<a> & \"q\" ']]>");
    // U+1F600 lies beyond the basic plane, U+FDD0 is a noncharacter that XML nevertheless allows,
    // and U+FFFD comes just before the forbidden U+FFFE. None of them may be dropped.
    row("allowed beyond the basic plane", "\xf0\x9f\x98\x80 \xef\xb7\x90 \xef\xbf\xbd",
        QString::fromUtf8("\xf0\x9f\x98\x80 \xef\xb7\x90 \xef\xbf\xbd"), "\xf0\x9f\x98\x80 \xef\xb7\x90 \xef\xbf\xbd");
    // Not UTF-8: each byte that is no character becomes U+FFFD.
    const QByteArray replaced3 = "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "b";
    // These three bytes would encode U+D800, a surrogate, which UTF-8 does not allow. Each is
    // replaced, so three U+FFFD stand in both the label and the name read back.
    row("lone surrogate", "a\xed\xa0\x80" "b", QString::fromUtf8(replaced3), replaced3);
    const QByteArray replaced2 = "a\xef\xbf\xbd\xef\xbf\xbd" "b";
    row("stray bytes", "a\xff\x80" "b", QString::fromUtf8(replaced2), replaced2);
  }
  // Runs each name through both kinds of SVG, the picture and the lines-only one, since the label
  // is written differently in each. xmllint, Qt's XML reader and the design reader must all accept
  // the same text.
  void SvgOfAnyName() {
    QFETCH(QByteArray, name);
    QFETCH(QString, label);
    QFETCH(QByteArray, readBack);
    Design d;
    QVERIFY(d.Rename(0, name.toStdString()));
    const DesignPlot plot = BuildDesignPlot(d, 0, 0);
    QTemporaryDir dir;
    for (const bool linesOnly : {false, true}) {
      PlotterOptions options;
      options.linesOnly = linesOnly;
      const std::string svg = *EncodeOutput(*FormatOfFile("x.svg"), plot, options, {}, &d);
      const QString path = dir.filePath(linesOnly ? "lines.svg" : "picture.svg");
      QVERIFY(WriteAll(path, QByteArray::fromStdString(svg)));
      QString err;
      const std::optional<QByteArray> said = ToolOutput("xmllint", {"--noout", path}, &err);
      QVERIFY2(said && said->isEmpty(), qPrintable(err));

      // The layer's group is labelled with the name (lines only: after its pen's number).
      QXmlStreamReader xml(QByteArray::fromStdString(svg));
      // Every g element adds an entry, an empty one if it has no label. Comparing with a list of
      // one therefore also shows that the single layer gave a single group.
      QStringList labels;
      while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("g"))
          labels << xml.attributes().value("http://www.inkscape.org/namespaces/inkscape", "label").toString();
      }
      QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
      QCOMPARE(labels, QStringList{linesOnly ? "1 " + label : label});

      const DesignReadResult r = ParseDesignDocument(svg);
      QVERIFY(r.Ok());
      QCOMPARE(QByteArray::fromStdString(r.design.At(0).name), readBack);
    }
  }

  // No layer's group takes the id of the design's element, nor one the
  // painter gives its gradients and shared paths: every id in the SVG is
  // one element's, and the design reads back.
  void SvgIdsStayApart_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("the design's id") << QStringList{"orbiloq-design"};
    // The third name looks like a numbered copy of the first, so an id made unique merely by
    // adding -2 would clash with it.
    QTest::newRow("the design's id, twice") << QStringList{"orbiloq-design", "orbiloq-design", "orbiloq-design-2"};
    QTest::newRow("a gradient's id") << QStringList{"g0", "g1", "g2"};
    QTest::newRow("a shared path's id") << QStringList{"p0", "p1", "p3"};
    // The first layer named as the painter names its own path, which comes after its group.
    QTest::newRow("the painter's ids, either way") << QStringList{"p3", "g1"};
  }
  // Gathers the ids of all elements in the order of the document and requires that no two are
  // alike, then reads the design back to show that the names themselves did not change.
  void SvgIdsStayApart() {
    QFETCH(QStringList, names);
    Design d;
    for (int i = 0; i < names.size(); ++i) {
      if (i > 0) d.Add();
      QVERIFY(d.Rename(i, names[i].toStdString()));
    }
    const std::string svg = *EncodeOutput(*FormatOfFile("x.svg"), BuildDesignPlot(d, 0, 0), {}, {}, &d);
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    QStringList ids;
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().hasAttribute("id"))
        ids << xml.attributes().value("id").toString();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(ids.contains("orbiloq-design"));
    // One id for each layer and one for the design's element make names.size() + 1. There must be
    // more, or the SVG would hold none of the painter's ids and the check below would say nothing
    // about them.
    QVERIFY2(ids.size() > names.size() + 1, qPrintable(ids.join(' ')));  // and the painter's own
    // The set drops repeated ids, so the sizes agree only when every id is used once.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    const DesignReadResult r = ParseDesignDocument(svg);
    QVERIFY(r.Ok());
    QVERIFY(r.design == d);
  }

  // The carried document as an editor may rewrite it: entities, character
  // references, CDATA; and the design's element found as an XML reader
  // finds it, however an editor writes its tags, and never one that is
  // markup only in appearance.
  void SvgAsEditorsWriteIt_data() {
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QString>("name");
    const QString marked = QString::fromUtf8("<\xc3\xa4&\xf0\x9f\x98\x80>'");
    // The quote is written in three ways, &quot;, &#x22; and &#34;, and the name mixes named,
    // decimal and hex references. The document has no version, which the reader must accept.
    QTest::newRow("entities") << QByteArray(
        "<svg><metadata id=\"orbiloq-design\">{&quot;format&quot;: &#x22;orbiloq-design&#34;, "
        "&quot;layers&quot;: [{&quot;name&quot;: &quot;&lt;&#228;&amp;&#x1F600;&gt;&apos;&quot;}]}</metadata></svg>")
                              << marked;
    // The same name without any escapes, since nothing inside a CDATA section is markup or a
    // reference.
    QTest::newRow("CDATA") << QByteArray(
        "<svg>\n <metadata id=\"orbiloq-design\"><![CDATA[{\"format\": \"orbiloq-design\", "
        "\"layers\": [{\"name\": \"<\xc3\xa4&\xf0\x9f\x98\x80>'\"}]}]]></metadata>\n</svg>")
                           << marked;

    // Both are valid designs and differ only in the layer's name. A reader that picked the wrong
    // element would still report success, and only the name would show it.
    const std::string found = Doc("{\"name\": \"found\"}"), decoy = Doc("{\"name\": \"decoy\"}");
    const std::string ours = "<metadata id=\"orbiloq-design\">" + found + "</metadata>";
    const auto row = [](const char* name, const std::string& svg) {
      QTest::newRow(name) << QByteArray::fromStdString(svg) << QString("found");
    };
    row("as written", "<svg>" + ours + "</svg>");
    row("after a declaration and a byte order mark",
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg>" + ours + "</svg>");
    row("line break before the id", "<svg><metadata\n   id=\"orbiloq-design\">" + found + "</metadata></svg>");
    row("single quotes", "<svg><metadata id='orbiloq-design'>" + found + "</metadata></svg>");
    // The class holds a double quote within single ones, and data-x holds text that looks like the
    // id. Only reading the attributes one by one, each with its own kind of quote, finds the real
    // id.
    row("other attributes first",
        "<svg><metadata xml:lang=\"en\" class='a\"b' data-x=\"id='orbiloq-design'\" id=\"orbiloq-design\">" + found +
            "</metadata></svg>");
    row("blanks around the equals sign", "<svg><metadata id =\t\"orbiloq-design\"\r\n>" + found + "</metadata></svg>");
    row("an svg prefix", "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:metadata id=\"orbiloq-design\">" +
                              found + "</svg:metadata></svg:svg>");
    row("a blank in the end tag", "<svg><metadata id=\"orbiloq-design\">" + found + "</metadata >\n</svg>");
    row("a line break in the end tag", "<svg><metadata id=\"orbiloq-design\">" + found + "</metadata\n></svg>");
    // &#45; is the hyphen, so the id matches only after references in attribute values are
    // decoded.
    row("the id as a character reference", "<svg><metadata id=\"orbiloq&#45;design\">" + found + "</metadata></svg>");
    row("after one in a comment",
        "<svg><!-- <metadata id=\"orbiloq-design\">" + decoy + "</metadata> -->" + ours + "</svg>");
    row("after one in a CDATA section",
        "<svg><desc><![CDATA[<metadata id=\"orbiloq-design\">" + decoy + "</metadata>]]></desc>" + ours + "</svg>");
    row("after one in a processing instruction",
        "<?note <metadata id=\"orbiloq-design\">" + decoy + "</metadata> ?><svg>" + ours + "</svg>");
    // The ]> in the comment and the one in the processing instruction do not end the document
    // type, nor is the tag in the entity's quoted value an element. Only the last ]>, before the
    // line break, ends it.
    row("after one in the document type",
        "<!DOCTYPE svg [<!ENTITY e \"<metadata id='orbiloq-design'>\"> <!-- ]> <metadata id=\"orbiloq-design\">" +
            decoy + "</metadata> --> <?pi ]>?>]>\n<svg>" + ours + "</svg>");
    row("after a group with the id",
        "<svg><g id=\"orbiloq-design\"><path d=\"M0 0\"/></g>" + ours + "</svg>");
    row("after other metadata", "<svg><metadata id=\"other\">" + decoy + "</metadata>" + ours + "</svg>");
    // The comment and the instruction cut the element's text into three pieces, which must be
    // joined without them before the JSON is read.
    row("a comment and an instruction inside",
        "<svg><metadata id=\"orbiloq-design\">{\"format\": <!-- a note -->\"orbiloq-design\", <?pi x?>"
        "\"layers\": [{\"name\": \"found\"}]}</metadata></svg>");
  }
  void SvgAsEditorsWriteIt() {
    QFETCH(QByteArray, svg);
    QFETCH(QString, name);
    const DesignReadResult r = ParseDesignDocument(svg.toStdString());
    QVERIFY(r.Ok());
    QCOMPARE(r.design.Count(), 1);
    QCOMPARE(QString::fromStdString(r.design.At(0).name), name);
  }

  // Bare ampersands stay as they are, each looked at once: 8 MiB of them
  // took the reader far longer than the test's time when each one searched
  // the rest of the text for a ';'.
  void ManyBareAmpersands() {
    // That is 8 * 1048576 = 8388608 ampersands. XML forbids a bare one, but the reader must keep
    // each as plain text, so the name comes back at its full length.
    const std::string name(8u << 20, '&');
    const DesignReadResult r = ParseDesignDocument(
        "<svg><metadata id=\"orbiloq-design\">" + Doc("{\"name\": \"" + name + "\"}") + "</metadata></svg>");
    QVERIFY(r.Ok());
    QCOMPARE(r.design.At(0).name.size(), name.size());
    QVERIFY(r.design.At(0).name == name);
  }

  void Refused() {
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(QString, where);
    const DesignReadResult r = ParseDesignDocument(text.toStdString());
    QCOMPARE(int(r.error.Code()), code);
    // Where, or for too many layers how many.
    const QString got = r.error.Code() == ErrorCode::kDesignTooManyLayers ? QString::number(r.error.Number())
                                                                          : QString::fromStdString(r.error.Detail());
    if (!where.isEmpty()) QCOMPARE(got, where);
    QVERIFY(r.corrections.empty());
    // Holds also when layers before the faulty one were read without trouble, as in the row
    // "radius as text": nothing half read is given back.
    QVERIFY(r.design == Design());
  }

  // Unknown keys ignored, missing ones defaulted, values out of range
  // corrected as the panel corrects them, each correction said.
  void Lenient_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("said");
    const auto row = [](const char* name, const std::string& text, QStringList said) {
      QTest::newRow(name) << QByteArray::fromStdString(text) << said;
    };
    row("unknown keys", Doc("{\"comment\": [1, {\"x\": null}], \"p\": 5}", "\"future\": true, "), {});
    row("a thousand layers", Doc([] {
          std::string s = "{}";
          for (int i = 1; i < Design::kMaxLayers; ++i) s += ",{}";
          return s;
        }()),
        {});
    row("deep nesting in an unknown key",
        Doc("{\"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}"), {});
    row("out of range", Doc("{\"p\": 5000, \"q\": 0, \"width\": -3, \"baseRadius\": 2, \"drawRadius\": -1}"),
        {"layer 1: Base Radius 2 corrected to 10", "layer 1: Draw Radius -1 corrected to 0",
         "layer 1: Value P 5000 corrected to 1000", "layer 1: Value Q 0 corrected to 1",
         "layer 1: Width -3 corrected to 1"});
    // Past the int32 range: said with the input's range, as the command line says it.
    row("huge whole number", Doc("{\"q\": 99999999999999999999}"),
        {"layer 1: Value Q 1e+20 is out of range; Value Q takes whole numbers from 1 to 2147483647; corrected to "
         "2147483647"});
    row("whole number written with an exponent", Doc("{\"q\": 1e23}"),
        {"layer 1: Value Q 1e+23 is out of range; Value Q takes whole numbers from 1 to 2147483647; corrected to "
         "2147483647"});
    row("huge negative width", Doc("{\"width\": -1e18}"),
        {"layer 1: Width -1e+18 is out of range; Width takes whole numbers from 1 to 1000; corrected to 1"});
    row("huge negative whole width", Doc("{\"width\": -1000000000000000000}"),
        {"layer 1: Width -1e+18 is out of range; Width takes whole numbers from 1 to 1000; corrected to 1"});
    // The least int32 is an empty field's Null, never a number read.
    row("the integer Null", Doc("{\"q\": -2147483648}"),
        {"layer 1: Value Q -2147483648 is out of range; Value Q takes whole numbers from 1 to 2147483647; "
         "corrected to 1"});
    row("one above the integer Null", Doc("{\"q\": -2147483647}"), {"layer 1: Value Q -2147483647 corrected to 1"});
    row("selected far past the end", Doc("{}, {}", "\"selected\": 1e18, "), {"selected: 1e+18 corrected to 1"});
    row("selected far before the start", Doc("{}, {}", "\"selected\": -2147483648, "),
        {"selected: -2147483648 corrected to 0"});
    row("unknown family", Doc("{\"family\": \"spiral\"}"), {"layer 1: no curve family \"spiral\"; epitrochoid is used"});
    row("unknown track", Doc("{\"track\": {\"shape\": \"star\", \"straight\": 5}}"),
        {"layer 1: no track shape \"star\"; circle is used"});
    row("track out of range", Doc("{\"track\": {\"shape\": \"polygon\", \"straight\": -4, \"sides\": 20}}"),
        {"layer 1: Straight Length -4 corrected to 0", "layer 1: Sides 20 corrected to 12"});
    row("wheel inside too large for the track",
        Doc("{\"family\": \"hypotrochoid\", \"p\": 5, \"q\": 7, \"baseRadius\": 100, "
            "\"track\": {\"shape\": \"oval\", \"straight\": 1000}}"),
        {"layer 1: Straight Length 1000 corrected to 125.663706143592"});
    row("bad colour text", Doc("{\"lineColor\": \"navy\"}"), {"layer 1: \"navy\" is no colour for lineColor; #000080 is used"});
    row("colour in capitals", Doc("{\"lineColor\": \"#FFa0B1\"}"), {});
    row("colour with a blank", Doc("{\"lineColor\": \"#ffffff \"}"),
        {"layer 1: \"#ffffff \" is no colour for lineColor; #000080 is used"});
    row("blank name", Doc("{}, {\"name\": \"  \"}"), {"layer 2: a blank name; \"Curve 2\" is used"});
    row("name with blanks around it", Doc("{\"name\": \" Sun \\n\"}"),
        {"layer 1: the blanks around the name taken off; \"Sun\" is used"});
    row("draw radius of an epicycloid", Doc("{\"family\": \"epicycloid\", \"drawRadius\": -5}"),
        {"layer 1: Draw Radius -5 corrected to 0"});
    row("selected past the end", Doc("{}, {}", "\"selected\": 7, "), {"selected: 7 corrected to 1"});
    row("no layers", "{\"format\": \"orbiloq-design\"}", {"layers: none; one layer of the defaults is used"});
    row("blend out of range",
        Doc("{}, {}, {\"blend\": {\"from\": 0, \"to\": 1, \"steps\": 1000, \"turnStep\": -720, "
            "\"lastLineColor\": \"red\"}}"),
        {"layer 3: blend steps 1000 corrected to 400", "layer 3: blend turnStep -720 corrected to -360",
         "layer 3: \"red\" is no colour for blend.lastLineColor; null is used"});
    row("wave out of range",
        Doc("{}, {}, {\"blend\": {\"from\": 1, \"to\": 0, \"waves\": 0, \"lines\": 1e12, \"loop\": 4}}"),
        {"layer 3: blend waves 0 corrected to 1", "layer 3: blend lines 1000000000000 corrected to 400",
         "layer 3: blend loop 4 corrected to 3"});
  }

  void Lenient() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, said);
    const DesignReadResult r = ParseDesignDocument(text.toStdString());
    QVERIFY2(r.Ok(), r.error.Detail().c_str());
    QStringList got;
    for (const std::string& s : r.corrections) got << QString::fromStdString(s);
    QCOMPARE(got, said);
    // These limits must hold for every row, whatever it corrected, since code that uses the design
    // relies on them without looking at the corrections.
    for (const Layer& l : r.design.Layers()) {
      QVERIFY(l.params.valueP >= 1 && l.params.valueP <= kMaxValueP);
      QVERIFY(l.params.valueQ >= 1);
      QVERIFY(!TrimmedName(l.name).empty());
    }
    QVERIFY(r.design.Selected() < r.design.Count());
  }

  void CorrectedValuesAreKept() {
    // A null colour is a valid value that means no colour. It is kept as Null and not replaced by
    // the default, as the text "navy" is in Lenient_data.
    const DesignReadResult r = ParseDesignDocument(Doc("{\"p\": 5000, \"lineColor\": null, \"q\": 99999999999999999999}"));
    QCOMPARE(r.design.At(0).params.valueP, kMaxValueP);
    QCOMPARE(r.design.At(0).params.valueQ, std::numeric_limits<int32_t>::max());
    QVERIFY(r.design.At(0).params.lineColor.IsNull());
  }

  void Files() {
    QTemporaryDir dir;
    // Larger than 16 MiB: refused unread.
    const QString big = dir.filePath("big.design");
    // The blanks alone fill the limit, so the file exceeds it by the length of the document.
    // Blanks after the JSON change nothing in its meaning, which leaves the size as the only
    // reason to refuse it.
    QVERIFY(WriteAll(big, QByteArray::fromStdString(Doc("{}")) + QByteArray(kMaxDesignFileBytes, ' ')));
    QCOMPARE(ReadDesignFile(big.toStdString()).error.Code(), ErrorCode::kFileTooLarge);
    const DesignReadResult missing = ReadDesignFile(dir.filePath("none.design").toStdString());
    QCOMPARE(missing.error.Code(), ErrorCode::kSystem);
    QCOMPARE(missing.error.SystemError(), ENOENT);
    // A folder is reported as a system error and not as something that is no regular file, which
    // is the code for the pipe below.
    QCOMPARE(ReadDesignFile(dir.path().toStdString()).error.Code(), ErrorCode::kSystem);
    // A pipe is refused at once, never waited on for a writer.
    const QString pipe = dir.filePath("pipe.orbiloq");
    QCOMPARE(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    QCOMPARE(ReadDesignFile(pipe.toStdString()).error.Code(), ErrorCode::kNotRegularFile);
    // Exactly 16 MiB is read.
    const QString edge = dir.filePath("edge.design");
    QByteArray text = QByteArray::fromStdString(Doc("{}"));
    // The blanks make up the difference between the document and the limit, so the file has
    // exactly kMaxDesignFileBytes.
    QVERIFY(WriteAll(edge, text + QByteArray(kMaxDesignFileBytes - text.size(), ' ')));
    QVERIFY(ReadDesignFile(edge.toStdString()).Ok());
  }

  void PathBesideTheSettings_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("design");
    // Only the last extension of the file's name is replaced: "my.settings.cfg" keeps ".settings".
    // Neither a dot in a folder's name nor the one that begins a hidden file's name starts an
    // extension, so those two paths just have ".design" added.
    QTest::newRow("program folder") << "/opt/bin/orbiloq.cfg" << "/opt/bin/orbiloq.design";
    QTest::newRow("no extension") << "/a.b/orbiloq" << "/a.b/orbiloq.design";
    QTest::newRow("hidden file") << "/home/u/.orbiloq" << "/home/u/.orbiloq.design";
    QTest::newRow("relative") << "my.settings.cfg" << "my.settings.design";
  }

  void PathBesideTheSettings() {
    QFETCH(QString, settings);
    QFETCH(QString, design);
    QCOMPARE(QString::fromStdString(DesignPathBeside(settings.toStdString())), design);
  }
};

// Runs the tests under a QCoreApplication, so no display is needed. The include below brings in
// the code that moc generates, which is needed here because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestDesignDocument)
#include "test_design_document.moc"
