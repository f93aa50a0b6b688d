// A game's own activity as the host finds it in <game>/Android/activity.jar.
public class GameActivity {
  public static native void sendToGame(String object, String method, String text);

  public String greet(String name) { return "hello " + name; }

  public void ping(String text) {
    new Thread(() -> sendToGame("OrvoBridge", "CallBack", "pong " + text)).start();
  }
}
